#pragma once

#include "ClapGui.h"
#include "ClapHostEventLoop.h"
#include "ClapHostServices.h"
#include "ClapMessageLoop.h"
#include "ClapParameterOutbox.h"
#include "ClapParameters.h"
#include "ClapRenderer.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

namespace torvel
{
class EveryNoteEnd;
class LatencyChangeHold;
} // namespace torvel

namespace clapadapter
{
/** One plug-in instance: the clap_plugin record the host holds and the juce::AudioProcessor
    behind it.

    Made by the factory on the host's main thread, where it starts JUCE (each instance holds a
    JUCE initialiser, the last one to go shuts JUCE down). init makes the processor and joins the
    message loop; activate prepares it; process renders on the audio thread. The instance listens
    to the processor: its own parameter changes go to the host as events, a latency change while
    active asks the host for a restart (the new latency is reported in the next activate), and a
    change of state outside the parameters marks the host's project dirty. The latency told in
    activate holds until the next one: a processor that can hold the settings that change its
    latency (torvel::LatencyChangeHold) is asked to, and a change of one while active asks the host
    for a restart too. Each call runs on the thread the CLAP ABI assigns to it. */
class ClapPlugin final : private juce::AudioProcessorListener
{
public:
    explicit ClapPlugin (const clapabi::clap_host* host);
    ~ClapPlugin() override;

    const clapabi::clap_plugin* clapPlugin() const noexcept { return &plugin; }
    static ClapPlugin& from (const clapabi::clap_plugin* plugin) noexcept;

    // clap_plugin
    bool init();
    /** Tears the instance down and deletes it. */
    static void destroy (ClapPlugin* instance);
    bool activate (double sampleRate, std::uint32_t minFrames, std::uint32_t maxFrames);
    void deactivate();
    bool startProcessing() noexcept;
    void stopProcessing() noexcept;
    /** Resets the processor and silences every voice: the notes the renderer handed over end, and
        so does whatever else sounds when the processor can end it (torvel::EveryNoteEnd). Audio
        thread. */
    void reset() noexcept;
    clapabi::clap_process_status process (const clapabi::clap_process& process) noexcept;
    const void* getExtension (const char* id) const noexcept;
    void onMainThread();

    bool isInitialised() const noexcept { return processor != nullptr; }
    juce::AudioProcessor& getProcessor() const noexcept { return *processor; }
    const ClapParameters& getParameters() const noexcept { return *parameters; }
    ClapGui& getGui() const noexcept { return *gui; }
    ClapHostEventLoop& getEventLoop() const noexcept { return *eventLoop; }
    ClapMessageLoop& getMessageLoop() const noexcept { return *messageLoop; }

    /** params.flush: on the audio thread while active, else on the main thread. */
    void flushParameters (const clapabi::clap_input_events* in, const clapabi::clap_output_events* out) noexcept;

    /** The latency the host is told about (latency.get). */
    std::uint32_t latencySamples() const noexcept;
    /** The tail in samples at the current rate (tail.get). */
    std::uint32_t tailSamples() const noexcept;
    bool setRenderMode (clapabi::clap_plugin_render_mode mode) noexcept;

    bool saveState (const clapabi::clap_ostream& stream);
    /** state.load, main thread. A state that changes a held setting while active asks the host
        for a restart before it returns. */
    bool loadState (const clapabi::clap_istream& stream);

    /** Largest block the processor is prepared for; longer host blocks are rendered in slices. */
    static constexpr int maxPreparedBlockSize = 1 << 16;
    /** Block size assumed when the host gives a maximum of 0. */
    static constexpr int defaultBlockSize = 1024;

private:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override;
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override;

    void requestFlushIfOutsideProcessing() noexcept;
    /** While active, asks the host (once per activation) for the activation that a held setting
        waits for. Any thread. */
    void requestRestartForHeldChange() noexcept;
    void teardown();

    // JUCE must be started before anything else of the instance and shut down after all of it.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    std::shared_ptr<ClapMessageLoop> messageLoop;
    ClapHostServices host;
    clapabi::clap_plugin plugin {};

    std::unique_ptr<juce::AudioProcessor> processor;
    std::unique_ptr<ClapParameters> parameters;
    std::unique_ptr<ClapParameterOutbox> outbox;
    std::unique_ptr<ClapRenderer> renderer;
    std::unique_ptr<ClapGui> gui;
    std::unique_ptr<ClapHostEventLoop> eventLoop;

    /** The processor's hold on settings that change its latency; null when it has none. */
    torvel::LatencyChangeHold* latencyHold = nullptr;
    /** The processor's own end of every note it sounds; null when it has none. */
    torvel::EveryNoteEnd* noteEnd = nullptr;

    std::atomic<bool> isActive { false };
    std::atomic<bool> isActivating { false };
    double sampleRate = 44100.0;
    int latencyReportedToHost = 0;

    // Requests from other threads, served in on_main_thread.
    std::atomic<bool> latencyRestartPending { false };
    std::atomic<bool> restartAskedForHeldChange { false };
    std::atomic<bool> dirtyPending { false };
    std::atomic<bool> rescanPending { false };
};
} // namespace clapadapter

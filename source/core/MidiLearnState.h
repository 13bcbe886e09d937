#pragma once

#include "ProductInfo.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>

/** The processor's MIDI-learn bindings: at most one controller per parameter and one parameter per
    controller, kept in two tables that always agree, plus the learn target the window sets and a
    changed flag the window polls. The bindings persist in the map file <settings>/<product>.qma,
    shared by every instance of the product.

    Threads: the audio thread learns (bindController, learnController) and applies controllers;
    the message thread unbinds and loads. Table updates are guarded by a spin lock that the audio
    thread only ever tries: when the message thread holds it, the audio thread's binding waits in
    an atomic slot and the message thread completes it. The audio thread never touches the file:
    it raises a request that a message-thread timer serves, so the file holds a new binding a
    fraction of a second after the learn. */
class MidiLearnState : private juce::Timer
{
public:
    static constexpr int numControllers = 128;

    /** owner: the processor whose parameter list the indexes refer to. Message thread. */
    explicit MidiLearnState (juce::AudioProcessor& owner);
    /** Completes any pending binding and file write. Message thread. */
    ~MidiLearnState() override;

    /** Sizes the per-parameter table (new entries unbound). Message thread, before any other use. */
    void setNumParameters (int numParameters);
    int getNumParameters() const noexcept { return numParameters; }

    /** Binds parameter p to controller c (0..127; a larger c only removes p's binding), taking c
        from any parameter that had it. Any thread; on the audio thread it never blocks, allocates
        or touches the file: the map file is written afterwards on the message thread, and only
        when a binding changed. */
    void bindController (int p, int c) noexcept;

    /** Binds the parameter waiting in learnTarget (if any) to controller c and clears the target.
        Audio thread; same guarantees as bindController. */
    void learnController (int c) noexcept;

    /** Sets the parameter bound to controller c to value / 127 (limited to 0..1), notifying the
        host. Returns false when c is bound to nothing. Audio thread; allocation-free. */
    bool applyController (int c, int value) noexcept;

    /** Removes p's binding and writes the map file (when p was bound). Message thread. */
    void unbindParameter (int p);

    /** Controller bound to parameter p, -1 for none. Any thread. */
    int getControllerForParameter (int p) const noexcept;
    /** Parameter bound to controller c, -1 for none. Any thread. */
    int getParameterForController (int c) const noexcept;

    /** Writes the map file from the current bindings, keeping the file's entries that name no
        parameter as they were; true when written. A map file that loadMap would refuse is kept
        aside (StoreFileWriter); that, and a write that failed, are told to the window's bell
        (KeptFileNotices). Message thread. */
    bool saveMap();
    /** Reads the map file; true when something lay at its place. A file that is not a regular
        file, is above the map's limit or is refused by GuardedXmlReader changes nothing and is
        told to the window's bell (KeptFileNotices). Only entries
        whose value is a controller number (decimal digits, 0 to 127) bind. The file itself is
        not written. Message thread (the processor's constructor). */
    bool loadMap();

    /** Completes a binding the audio thread could not make and writes the map file when a binding
        changed on the audio thread. Message thread; the timer calls it. */
    void serviceAudioThreadRequests();

    /** True when both tables describe the same bindings (checked under the tables' lock).
        Message thread. */
    bool tablesAgree();

    /** The map file's attribute name for a parameter: its ID, each "#" written as "_sharp_". */
    static juce::String attributeNameFor (const juce::AudioProcessorParameter& parameter);

    ProductInfo productInfo;
    /** Raised whenever a binding changes; the window clears it after showing the bindings. */
    std::atomic<bool> midiLearnChanged { false };
    /** Controller per parameter in processor order, -1 for none (read with getControllerForParameter). */
    std::unique_ptr<std::atomic<int>[]> parameterCc;
    /** Parameter index per controller number, -1 for none. */
    std::array<std::atomic<int>, numControllers> ccParameter;
    /** Index of the parameter waiting for a controller, -1 for none. */
    std::atomic<int> learnTarget { -1 };

private:
    void timerCallback() override;
    /** Binds under the tables' lock; true when a binding changed. */
    bool bindLocked (int p, int c) noexcept;
    void takePendingBinding();
    bool isValidParameter (int p) const noexcept { return p >= 0 && p < numParameters; }

    juce::AudioProcessor& processor;
    int numParameters = 0;
    juce::SpinLock tablesLock;
    /** A binding the audio thread could not make: (p << 16) | c, or -1. */
    std::atomic<int> pendingBinding { -1 };
    std::atomic<bool> saveRequested { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiLearnState)
};

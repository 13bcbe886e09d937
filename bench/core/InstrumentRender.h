#pragma once

#include <string>
#include <vector>

class CantifloraProcessor;

namespace instrumentbench
{
constexpr double sampleRate = 48000.0;

/** One sound to render: which switches are on and how many keys are held. */
struct Scenario
{
    std::string name;
    int numKeys = 10;
    bool allVoices = false; ///< all five VOX tabs and the three footages
    bool overdrive = false;
    int oversamplingIndex = 0; ///< "Oversampling" choice: 0 OFF, 1 2X, 2 4X, 3 8X, 4 16X
    bool reverbAndSpeakers = false;
    bool pedals = false; ///< echo, phaser and flanger
    bool vibrato = false;
    bool isDefaultSound = false;
    bool isEverything = false;
};

/** The scenarios of the table, in the order they are printed. */
std::vector<Scenario> scenarios();

/** Sets the scenario's switches through the processor's parameters, as a host would. */
void applyScenario (CantifloraProcessor& processor, const Scenario& scenario);

/** The MIDI notes held in a scenario: a spread chord for few keys, the 61 keys C2..C7 for many. */
std::vector<int> heldNotes (int numKeys);

/** Timing of one scenario at one block size. */
struct CellResult
{
    double audioSeconds = 0.0;
    double processCpuSeconds = 0.0;
    double threadCpuSeconds = 0.0;
    double worstBlockSeconds = 0.0;
    double blockBudgetSeconds = 0.0;
    /** Largest absolute output sample of the timed part: shows that the keys sound. */
    float peakLevel = 0.0f;

    /** Audio seconds per CPU second of the whole process (background threads included). */
    double processRealTimeFactor() const { return audioSeconds / processCpuSeconds; }
    /** Audio seconds per CPU second of the rendering thread alone. */
    double threadRealTimeFactor() const { return audioSeconds / threadCpuSeconds; }
    /** Worst block's share of its real-time budget (1 = exactly the block's duration). */
    double worstBlockShare() const { return worstBlockSeconds / blockBudgetSeconds; }
};

/** Renders the scenario through a fresh processor at sampleRate with blockSize-sample blocks: the
    keys go down in the first block and stay down, warmUpSeconds of audio are rendered untimed, then
    blocks are timed until the process has used measureCpuSeconds of CPU. With renderCore >= 0 the calling thread runs on that core alone
    for the timed part (the processor's own threads, started before, keep the process's cores).
    Needs the message manager (juce::ScopedJuceInitialiser_GUI). */
CellResult renderCell (const Scenario& scenario, int blockSize, double warmUpSeconds, double measureCpuSeconds, int renderCore = -1);
} // namespace instrumentbench

#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class CantifloraProcessor;

/** The window half as the processor holds it. The window half (look-and-feel, skin cache,
    notification check, editor) lives in a library above the processor's and plugs one of these
    into every processor that the plug-in factory makes; a processor without one has no editor.
    The processor owns it and destroys it first, after the host has deleted the editor. */
class ProcessorWindowHalf
{
public:
    virtual ~ProcessorWindowHalf() = default;

    /** A new editor for processor; the host owns it. Message thread. */
    virtual juce::AudioProcessorEditor* createEditor (CantifloraProcessor& processor) = 0;

    /** The processor is prepared to play: work the window half keeps for later may begin in the
        background now. The thread that prepared it; never the audio thread. */
    virtual void processorPrepared() {}
};

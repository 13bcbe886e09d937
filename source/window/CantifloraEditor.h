#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class CantifloraProcessor;
class CantifloraWindowHalf;

/** The processor's editor: 900 by 626 pixels times the window scale, resizable at that aspect ratio
    between half and double size. Message thread. */
class CantifloraEditor final : public juce::AudioProcessorEditor
{
public:
    CantifloraEditor (CantifloraProcessor& owner, CantifloraWindowHalf& windowHalf);
    ~CantifloraEditor() override;

    static constexpr int designWidth = 900;
    static constexpr int designHeight = 626;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    CantifloraProcessor& processor;
    CantifloraWindowHalf& windowHalf;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CantifloraEditor)
};

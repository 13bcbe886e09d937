#include "CantifloraWindowHalf.h"

#include "../controls/EmbeddedFontsLookAndFeel.h"
#include "../controls/SharedData.h"
#include "../core/CantifloraProcessor.h"
#include "CantifloraEditor.h"

CantifloraWindowHalf::CantifloraWindowHalf (CantifloraProcessor& owner)
    : sharedData (SharedData::acquire())
    , notifications (juce::String::fromUTF8 ("\x43\x61\x6e\x74\x69\x66\x6c\x6f\x72\x61"))
{
    // Every instance of the process shares the cache: the first one with these options asks it to
    // render for them, the others find it done, under way or asked. Nothing waits here: the pass
    // begins once an organ is prepared or an editor is made, and the editor's reads of the images
    // wait for the rest of it.
    sharedData->ensureImagesFor (owner.brightness, owner.contrast);

    notifications.start();
}

CantifloraWindowHalf::~CantifloraWindowHalf() = default;

juce::AudioProcessorEditor* CantifloraWindowHalf::createEditor (CantifloraProcessor& processor)
{
    // JUCE starts its timer thread once, when the first timer of the process starts, and never
    // again: on a machine that had no thread to give then, no timer would ever run, nor would the
    // window paint. Each editor made tries again (and runs the timers that are due).
    juce::Timer::callPendingTimersSynchronously();
    sharedData->beginDecoding();
    // Before the editor resolves its first font: every font then comes from the embedded ones,
    // and JUCE never lists the system's font folders.
    torvel::EmbeddedFontsLookAndFeel::install();
    return new CantifloraEditor (processor, *this);
}

void CantifloraWindowHalf::processorPrepared()
{
    // After the preparation, so that the skin's decoding on every core does not slow it down.
    sharedData->beginDecoding();
}

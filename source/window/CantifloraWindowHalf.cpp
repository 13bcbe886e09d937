#include "CantifloraWindowHalf.h"

#include "../controls/SharedData.h"
#include "../core/CantifloraProcessor.h"
#include "CantifloraEditor.h"

CantifloraWindowHalf::CantifloraWindowHalf (CantifloraProcessor& owner)
    : sharedData (SharedData::acquire())
    , notifications (juce::String::fromUTF8 ("\x43\x61\x6e\x74\x69\x66\x6c\x6f\x72\x61"))
{
    // Every instance of the process shares the cache: the first one with these options starts it
    // rendering for them, the others find it done or under way. Nothing waits here; the editor's
    // reads of the images wait for the rest of the pass.
    sharedData->ensureImagesFor (owner.brightness, owner.contrast);

    notifications.start();
}

CantifloraWindowHalf::~CantifloraWindowHalf() = default;

juce::AudioProcessorEditor* CantifloraWindowHalf::createEditor (CantifloraProcessor& processor)
{
    return new CantifloraEditor (processor, *this);
}

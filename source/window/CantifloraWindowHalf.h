#pragma once

#include "../controls/TorvelLookAndFeel.h"
#include "../core/ProcessorWindowHalf.h"
#include "PluginNotifications.h"

#include <memory>

class SharedData;

/** The window half of one processor: its look-and-feel, its share of the process-wide skin cache
    and its notification check, and the editor it makes. The plug-in factory builds one for every
    processor, right after the processor itself; the processor owns it. Message thread. */
class CantifloraWindowHalf final : public ProcessorWindowHalf
{
public:
    /** Takes a share of the skin cache (re-rendering it for the processor's stored brightness and
        contrast when either is not 0), creates the look-and-feel and starts the notification
        check. */
    explicit CantifloraWindowHalf (CantifloraProcessor& owner);
    ~CantifloraWindowHalf() override;

    juce::AudioProcessorEditor* createEditor (CantifloraProcessor& processor) override;
    void processorPrepared() override;

    std::shared_ptr<SharedData> sharedData;
    torvel::TorvelLookAndFeel lookAndFeel;
    torvel::PluginNotifications notifications;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CantifloraWindowHalf)
};

#include "SharedData.h"

#include <mutex>

SharedData::SharedData()
    : juce::Thread ("CantifloraGraphicUpdate")
{
}

std::shared_ptr<SharedData> SharedData::acquire()
{
    static std::mutex lock;
    static std::weak_ptr<SharedData> current;

    const std::lock_guard<std::mutex> scope (lock);
    if (auto existing = current.lock())
        return existing;

    auto created = std::make_shared<SharedData>();
    current = created;
    return created;
}

SharedData::~SharedData()
{
    completion = nullptr;
    stopThread (-1);
}

void SharedData::run()
{
    if (completion)
        completion();
}

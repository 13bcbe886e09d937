#include "SharedData.h"

SharedData::SharedData()
    : juce::Thread ("CantifloraGraphicUpdate")
{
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

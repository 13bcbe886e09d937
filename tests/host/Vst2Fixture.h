#pragma once

#include "PluginHost.h"
#include "Vst2Host.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace hosttest
{
/** A test (Base: testing::Test or a parameterised one) of one instance of the VST2 deliverable in
    the gentle host, with its VST2 surface at hand. */
template <typename Base>
class Vst2Fixture : public Base
{
protected:
    void SetUp() override
    {
        std::string error;
        library = loadLibrary (Format::vst2, deliverablePath (Format::vst2), error);
        ASSERT_NE (library, nullptr) << error;
        instance = library->createInstance();
        vst2 = dynamic_cast<Vst2PluginInstance*> (instance.get());
        ASSERT_NE (vst2, nullptr);
    }

    void TearDown() override
    {
        instance.reset();
        library.reset();
    }

    std::unique_ptr<PluginLibrary> library;
    std::unique_ptr<PluginInstance> instance;
    Vst2PluginInstance* vst2 = nullptr;
};
} // namespace hosttest

#pragma once

#include <type_traits>

namespace clapadapter
{
/** Runs one of our functions for the host and keeps any exception on our side of the C ABI:
    the host gets the given failure value instead of a crash. */
template <typename Result, typename Function>
Result guardedCall (Result onFailure, Function&& function) noexcept
{
    try
    {
        return function();
    }
    catch (...)
    {
        return onFailure;
    }
}

/** The same for functions without a result. */
template <typename Function>
void guardedCall (Function&& function) noexcept
{
    try
    {
        function();
    }
    catch (...)
    {
    }
}
} // namespace clapadapter

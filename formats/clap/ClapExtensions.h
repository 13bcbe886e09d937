#pragma once

namespace clapadapter
{
/** The extension records the plug-in offers, with the functions that lead from each into the
    instance. */
namespace ClapExtensions
{
/** The record for an extension id, or null; the gui only when the processor has an editor. */
const void* find (const char* id, bool hasEditor) noexcept;
} // namespace ClapExtensions
} // namespace clapadapter

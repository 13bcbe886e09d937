#pragma once

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace torvel
{
/** Marks an object that is made once and kept on purpose until the process ends (never deleted, so
    that whatever still runs while the process exits finds it), so that a sanitizer build's leak
    checker does not report it once the library holding its pointer has been unloaded. Returns the
    object. */
template <typename Object>
Object* keptForTheProcess (Object* object) noexcept
{
#if defined(__SANITIZE_ADDRESS__)
    __lsan_ignore_object (object);
#endif
    return object;
}
} // namespace torvel

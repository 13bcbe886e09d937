#pragma once

#include <sys/inotify.h>
#include <unistd.h>

namespace testsupport
{
/** Reads every event queued on a non-blocking inotify descriptor and counts those that counts
    (called with each inotify_event) takes. */
template <typename Predicate>
int countInotifyEvents (int descriptor, Predicate counts)
{
    int count = 0;
    alignas (inotify_event) char buffer[8192];
    for (;;)
    {
        const auto bytes = read (descriptor, buffer, sizeof (buffer));
        if (bytes <= 0)
            return count;

        for (ssize_t offset = 0; offset < bytes;)
        {
            const auto* event = reinterpret_cast<const inotify_event*> (buffer + offset);
            if (counts (*event))
                ++count;
            offset += static_cast<ssize_t> (sizeof (inotify_event) + event->len);
        }
    }
}
} // namespace testsupport

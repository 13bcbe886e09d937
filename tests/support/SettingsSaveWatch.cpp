#include "SettingsSaveWatch.h"

#include <sys/inotify.h>
#include <unistd.h>

namespace testsupport
{
SettingsSaveWatch::SettingsSaveWatch (const std::string& folder, const std::string& fileName)
    : watchedName (fileName)
{
    descriptor = inotify_init1 (IN_NONBLOCK | IN_CLOEXEC);
    if (descriptor >= 0 && inotify_add_watch (descriptor, folder.c_str(), IN_MOVED_TO) < 0)
    {
        close (descriptor);
        descriptor = -1;
    }
}

SettingsSaveWatch::~SettingsSaveWatch()
{
    if (descriptor >= 0)
        close (descriptor);
}

int SettingsSaveWatch::takeSaveCount()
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
            if (event->len > 0 && watchedName == event->name && (event->mask & IN_MOVED_TO) != 0)
                ++count;
            offset += static_cast<ssize_t> (sizeof (inotify_event) + event->len);
        }
    }
}
} // namespace testsupport

/*
 * Counts files moved onto one name by watching their folder, since a watch on the file itself
 * would stay with the replaced one. A failed set-up leaves descriptor at -1.
 */
#include "SettingsSaveWatch.h"
#include "InotifyEvents.h"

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
    return countInotifyEvents (descriptor, [this] (const inotify_event& event) {
        // The folder's watch reports other names too.
        return event.len > 0 && watchedName == event.name && (event.mask & IN_MOVED_TO) != 0;
    });
}
} // namespace testsupport

#pragma once

#include <string>

/** Counts the times a file is saved, as the kernel reports it (inotify): a save writes a sibling
    and moves it over the file, so each one is a file moved to that name in the folder. */
namespace testsupport
{
class SettingsSaveWatch
{
public:
    /** Watches folder (which must exist) for saves of the file named fileName. */
    SettingsSaveWatch (const std::string& folder, const std::string& fileName);
    ~SettingsSaveWatch();

    SettingsSaveWatch (const SettingsSaveWatch&) = delete;
    SettingsSaveWatch& operator= (const SettingsSaveWatch&) = delete;

    bool isValid() const { return descriptor >= 0; }
    /** Saves since the watch began or since the last call. */
    int takeSaveCount();

private:
    int descriptor = -1;
    std::string watchedName;
};
} // namespace testsupport

#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace hosttest
{
/** XDG_DATA_HOME pointed at a fresh folder of the test's own (named by prefix and a count below
    the process's data home) while it lives; removed with everything in it afterwards. */
class ScopedDataHome
{
public:
    explicit ScopedDataHome (const std::string& prefix)
    {
        static int counter = 0;
        const char* processHome = std::getenv ("XDG_DATA_HOME");
        previous = processHome != nullptr ? processHome : "";
        folder = std::filesystem::path (previous.empty() ? std::filesystem::temp_directory_path().string() : previous) / (prefix + "-" + std::to_string (++counter));
        std::filesystem::create_directories (folder);
        setenv ("XDG_DATA_HOME", folder.c_str(), 1);
    }

    ~ScopedDataHome()
    {
        setenv ("XDG_DATA_HOME", previous.c_str(), 1);
        std::error_code ignored;
        std::filesystem::remove_all (folder, ignored);
    }

    const std::filesystem::path& path() const noexcept { return folder; }

    ScopedDataHome (const ScopedDataHome&) = delete;
    ScopedDataHome& operator= (const ScopedDataHome&) = delete;

private:
    std::string previous;
    std::filesystem::path folder;
};
} // namespace hosttest

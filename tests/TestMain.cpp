// Test entry point: every test process gets a fresh temporary data folder, so no test reads or
// writes the user's real settings, presets or MIDI-learn map.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

int main (int argc, char** argv)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "cantiflora-test-XXXXXX").string();
    if (mkdtemp (pattern.data()) == nullptr)
        return 2;

    const std::filesystem::path dataHome (pattern);
    setenv ("XDG_DATA_HOME", (dataHome / "data").c_str(), 1);
    setenv ("HOME", (dataHome / "home").c_str(), 1);
    std::filesystem::create_directories (dataHome / "data");
    std::filesystem::create_directories (dataHome / "home");

    testing::InitGoogleTest (&argc, argv);
    const int result = RUN_ALL_TESTS();

    std::error_code ignored;
    std::filesystem::remove_all (dataHome, ignored);
    return result;
}

// What a host or a user's data folder hands the plug-in from outside: project chunks that are cut
// short or carry XML declarations, and settings files, a MIDI-learn map that are not what they
// should be. Both formats, through their entry points only.
#include "OrganHostFixture.h"
#include "support/OutsideFiles.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace hosttest
{
namespace
{
using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

// A chunk starts with the four bytes of its tag and the four of its text length; the text follows
// from here.
constexpr size_t headerBytes = 8;

// The length goes in low byte first, so 0x0102 is written as 02 01 00 00. It is a parameter of its
// own because nothing here ties it to the text's real size.
Bytes chunkOf (const std::string& text, std::uint32_t statedLength)
{
    Bytes bytes { 'V', 'C', '2', '!' };
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back (static_cast<std::uint8_t> (statedLength >> shift));
    bytes.insert (bytes.end(), text.begin(), text.end());
    bytes.push_back (0);
    return bytes;
}

// The stated length leaves out the closing zero byte: a text of 5 characters gives a chunk of 8 +
// 5 + 1 = 14 bytes that states 5.
Bytes chunkOf (const std::string& text)
{
    return chunkOf (text, static_cast<std::uint32_t> (text.size()));
}

// The inverse of chunkOf: drops the header and the closing zero. The chunk must hold at least
// those 9 bytes.
std::string textOf (const Bytes& chunk)
{
    return std::string (chunk.begin() + headerBytes, chunk.end() - 1);
}

std::string repeated (const std::string& piece, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

// XDG_DATA_HOME must be set by the time this is called, since a path cannot be built from a null
// pointer.
fs::path settingsFolder()
{
    return fs::path (std::getenv ("XDG_DATA_HOME")) / "Quillmoore" / "Settings";
}

// Reads the bytes unformatted, so that line ends and blanks count in a comparison; a file that
// cannot be opened gives an empty result.
Bytes fileBytes (const fs::path& path)
{
    std::ifstream in (path, std::ios::binary);
    return Bytes (std::istreambuf_iterator<char> (in), {});
}

class OutsideInputTest : public OrganHostTest
{
protected:
    void TearDown() override
    {
        // The instance goes before the files, so that it is no longer there to read or write them
        // while they are removed.
        instance.reset();
        for (const char* name : { "Cantiflora.qms", "Quillmoore.qms", "Cantiflora.qma" })
            outsidefiles::remove (settingsFolder() / name);
        OrganHostTest::TearDown();
    }

    // Hides the fixture's indexOf for calls made in this class: it searches the live instance each
    // time and reports an unknown name as a failure. The inherited set() still uses the fixture's
    // own lookup with its cached map.
    int indexOf (const std::string& name)
    {
        for (int i = 0; i < instance->numParameters(); ++i)
            if (instance->parameterInfo (i).name == name)
                return i;
        ADD_FAILURE() << name;
        return 0;
    }

    /** Loads a chunk that must be refused: CLAP says so, and the state stays as it was. */
    void expectRefused (const Bytes& chunk, const std::string& description)
    {
        const auto before = instance->saveState();
        const bool loaded = instance->loadState (chunk);
        // JUCE's VST2 client answers every effSetChunk with 0, so only CLAP's answer says anything.
        if (GetParam() == Format::clap)
        {
            ASSERT_FALSE (loaded) << description;
        }
        // Compares the whole saved state, so a chunk applied only in part is caught in both
        // formats. A failed ASSERT leaves this helper only; the calling loop goes on to the next
        // chunk.
        ASSERT_EQ (instance->saveState(), before) << description;
    }
};

TEST_P (OutsideInputTest, ChunksWithDeclarationsOrDeepNestingAreRefused)
{
    // Each level names the one below ten times, so l9 stands for 10^9 copies of "ha", about 2 GB
    // once expanded, from a text of well under a kilobyte.
    std::string laughs = "<!ENTITY l0 \"ha\">";
    for (int level = 1; level < 10; ++level)
        laughs += "<!ENTITY l" + std::to_string (level) + " \"" + repeated ("&l" + std::to_string (level - 1) + ";", 10) + "\">";
    // Deep enough that a parser recursing once per element would need 200000 nested calls.
    constexpr int depth = 200000;

    const std::pair<const char*, std::string> texts[] = {
        { "self-referencing entity", "<!DOCTYPE r [<!ENTITY a \"&a;\">]><Cantiflora_SETTINGS Volume=\"&a;\" Page=\"1\"/>" },
        { "billion laughs", "<!DOCTYPE r [" + laughs + "]><Cantiflora_SETTINGS Preset=\"&l9;\"/>" },
        { "nesting behind closing tags in a DOCTYPE", "<!DOCTYPE x [" + repeated ("</a>", depth) + "]><Cantiflora_SETTINGS>" + repeated ("<a>", depth) },
        { "unknown entity", "<Cantiflora_SETTINGS Volume=\"&zero;\"/>" },
        { "processing instruction followed by text", "<Cantiflora_SETTINGS Volume=\"0\"><?x?>text</Cantiflora_SETTINGS>" },
    };

    // The stated length is right for each text, so a refusal can only come from the text itself.
    for (const auto& [description, text] : texts)
        expectRefused (chunkOf (text), description);
}

TEST_P (OutsideInputTest, ChunkCutAtEveryLengthIsRefused)
{
    set ("Volume", 0.8);
    set ("Vibrato Amount", 0.6);
    const auto whole = instance->saveState();
    // The cuts go to a new instance, because in the one that already holds these values a value
    // taken from a cut would go unnoticed.
    freshInstance();
    const auto text = textOf (whole);

    // The header still states the full length here. The bound stops two bytes short of the whole,
    // so each cut lacks at least the last character of the text, not merely the closing zero.
    for (size_t length = 0; length + 1 < whole.size(); ++length)
        expectRefused (Bytes (whole.begin(), whole.begin() + static_cast<std::ptrdiff_t> (length)), "bytes cut to " + std::to_string (length));

    // Now the header states the shortened length, so the framing is consistent and only the
    // unfinished XML can give the cut away.
    for (size_t length = 1; length < text.size(); ++length)
        expectRefused (chunkOf (text.substr (0, length)), "text cut to " + std::to_string (length));
}

TEST_P (OutsideInputTest, ChunkCutInsideVolumeLeavesTheOrganSounding)
{
    ASSERT_TRUE (instance->prepare (44100.0, 256));
    plainOrgan();
    const auto whole = instance->saveState();
    const auto text = textOf (whole);
    // The leading space keeps out attributes whose names merely end in "Volume". The pattern is 9
    // characters long, so adding 10 to its position keeps exactly one character of the value.
    const auto volumeAt = text.find (" Volume=\"");
    ASSERT_NE (volumeAt, std::string::npos);

    // The host lost everything after the first digit of the value.
    const Bytes cut (whole.begin(), whole.begin() + static_cast<std::ptrdiff_t> (headerBytes + volumeAt + 10));
    const bool loaded = instance->loadState (cut);
    if (GetParam() == Format::clap)
    {
        EXPECT_FALSE (loaded);
    }

    // plainOrgan() set 0.5, which must survive the refused load.
    EXPECT_DOUBLE_EQ (instance->parameterNormalised (indexOf ("Volume")), 0.5);
    const auto audio = render (20, 256, { noteOn (60) });
    EXPECT_GT (peak (audio[0]), 0.01f);
}

TEST_P (OutsideInputTest, SettingsFilesAndMapFromOutsideGiveTheDefaultsWithoutWaiting)
{
    // The state with none of these files made yet is the measure for each kind below; the instance
    // is then released, so that the next one starts with the files in place.
    const auto fresh = instance->saveState();
    instance.reset();

    for (const auto kind : outsidefiles::allKinds())
    {
        SCOPED_TRACE (outsidefiles::nameOf (kind));
        outsidefiles::make (kind, settingsFolder() / "Cantiflora.qms", "Cantiflora_GLOBAL_SETTINGS");
        outsidefiles::make (kind, settingsFolder() / "Quillmoore.qms", "QUILLMOORE_GLOBAL_SETTINGS");
        outsidefiles::make (kind, settingsFolder() / "Cantiflora.qma", "Cantiflora_MidiLearn");

        freshInstance();
        ASSERT_NE (instance, nullptr);
        EXPECT_EQ (instance->saveState(), fresh);

        // Controller 0 stays unbound (a map taken in would bind it to "Vibrato Amount").
        ASSERT_TRUE (instance->prepare (44100.0, 64));
        std::vector<std::vector<float>> block (2, std::vector<float> (64));
        // A controller change on the first MIDI channel: controller 0 to 127, its highest value,
        // which would show in the saved state if it were bound.
        ASSERT_TRUE (instance->process (block, 64, { { 0, 0xB0, 0, 127 } }));
        EXPECT_EQ (instance->saveState(), fresh);
        instance.reset();

        // symlink_status looks at the entry itself, not at what a link points to. The settings
        // file was made as the same kind, so equal types mean that the map was not replaced by a
        // file of another type.
        EXPECT_EQ (fs::symlink_status (settingsFolder() / "Cantiflora.qma").type(), fs::symlink_status (settingsFolder() / "Quillmoore.qms").type())
            << "the map is left as it was";
    }
}

TEST_P (OutsideInputTest, MapIsNotRewrittenAtInstantiationAndBindsOnlyControllerNumbers)
{
    instance.reset();
    const auto map = settingsFolder() / "Cantiflora.qma";
    {
        // The inner scope closes the file before its time is set below; a later flush would change
        // that time again.
        std::ofstream out (map, std::ios::binary | std::ios::trunc);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Cantiflora_MidiLearn VibratoAmount=\"abc\" Volume=\"12\" FutureKnob=\"3\"/>\r\n";
    }
    // A time one year back makes even a rewrite with identical bytes visible.
    const auto written = fs::file_time_type::clock::now() - std::chrono::hours (24 * 365);
    fs::last_write_time (map, written);
    const auto before = fileBytes (map);

    freshInstance();
    instance->idle (300); // the plug-in's timers run

    EXPECT_EQ (fileBytes (map), before);
    EXPECT_EQ (fs::last_write_time (map), written);

    const double vibratoAmount = instance->parameterNormalised (indexOf ("Vibrato Amount"));
    ASSERT_TRUE (instance->prepare (44100.0, 64));
    std::vector<std::vector<float>> block (2, std::vector<float> (64));
    // Read as a number, "abc" could pass for 0, so controller 0 is sent at 127 to show such a
    // binding. Controller 12 at 0 follows one sample later and proves that the map's valid entry
    // was taken in.
    ASSERT_TRUE (instance->process (block, 64, { { 0, 0xB0, 0, 127 }, { 1, 0xB0, 12, 0 } }));

    EXPECT_DOUBLE_EQ (instance->parameterNormalised (indexOf ("Vibrato Amount")), vibratoAmount) << "\"abc\" binds no controller";
    EXPECT_DOUBLE_EQ (instance->parameterNormalised (indexOf ("Volume")), 0.0) << "controller 12 drives Volume";
}

// GetParam() is the format under test, which the CLAP-only checks above depend on.
INSTANTIATE_TEST_SUITE_P (Formats, OutsideInputTest, testing::ValuesIn (allFormats()), formatLabel);
} // namespace
} // namespace hosttest

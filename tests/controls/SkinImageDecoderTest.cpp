// The skin's fast PNG decoder against JUCE's PNG reader: every PNG the library embeds comes out
// byte for byte as JUCE's reader gives it (premultiplied ARGB, or RGB), through the fast path
// itself; other data (images of JUCE's writer, data that is no PNG) gives what JUCE's reader gives.
// A decode whose stop flag is raised between two rows decodes no further row and gives no image.
#include "controls/SkinImageDecoder.h"
#include "HeldSkinDecoding.h"
#include "SkinImages.h"
#include "core/EmbeddedResources.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace
{
class SkinImageDecoderTest : public testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juce;
};

bool isPng (const std::string& name)
{
    return name.size() > 4 && name.compare (name.size() - 4, 4, "_png") == 0;
}
} // namespace

TEST_F (SkinImageDecoderTest, EveryEmbeddedPngEqualsJucesReaderPixelForPixel)
{
    int checked = 0;
    for (const char* name : EmbeddedResources::namedResourceList)
    {
        if (! isPng (name))
            continue;
        int size = 0;
        const char* data = EmbeddedResources::findResource (name, size);
        ASSERT_NE (data, nullptr) << name;

        const auto expected = skinimages::decode (data, size);
        ASSERT_TRUE (expected.isValid()) << name;
        const auto direct = SkinImageDecoder::decodeDirect (reinterpret_cast<const juce::uint8*> (data), static_cast<size_t> (size));
        EXPECT_TRUE (skinimages::sameBytes (direct, expected)) << name << " through the fast path";
        EXPECT_EQ (direct.getFormat(), expected.getFormat()) << name;
        EXPECT_TRUE (skinimages::sameBytes (SkinImageDecoder::decode (data, static_cast<size_t> (size)), expected)) << name;
        ++checked;
    }
    EXPECT_GT (checked, 0);
}

TEST_F (SkinImageDecoderTest, OtherDataGivesWhatJucesReaderGives)
{
    const std::string screw (EmbeddedResources::screw1_png, static_cast<size_t> (EmbeddedResources::screw1_pngSize));

    // Images of JUCE's own writer, with and without alpha: translucent pixels and opaque ones.
    const auto written = [] (juce::Image::PixelFormat format) {
        juce::Image image (format, 7, 5, true);
        image.setPixelAt (3, 2, juce::Colour (0x80402010));
        image.setPixelAt (6, 4, juce::Colour (0xff10ff80));
        juce::MemoryOutputStream stream;
        juce::PNGImageFormat().writeImageToStream (image, stream);
        return std::string (static_cast<const char*> (stream.getData()), stream.getDataSize());
    };

    struct Case
    {
        const char* what;
        std::string bytes;
    } const cases[] = {
        { "a screw without its signature", screw.substr (8) },
        { "text", "not an image at all" },
        { "nothing", "" },
        { "a translucent image of JUCE's writer", written (juce::Image::ARGB) },
        { "an opaque image of JUCE's writer", written (juce::Image::RGB) },
    };

    for (const auto& c : cases)
    {
        const auto expected = juce::ImageFileFormat::loadFrom (c.bytes.data(), c.bytes.size());
        const auto decoded = SkinImageDecoder::decode (c.bytes.data(), c.bytes.size());
        EXPECT_EQ (decoded.isValid(), expected.isValid()) << c.what;
        if (expected.isValid())
        {
            EXPECT_TRUE (skinimages::sameBytes (decoded, expected)) << c.what;
        }
    }
}

TEST_F (SkinImageDecoderTest, AStopRaisedBetweenTwoRowsEndsTheDecodeBeforeTheNextRow)
{
    struct Image
    {
        const char* name;
        const char* data;
        int size;
    } const images[] = {
        { "the largest film strip (RGBA)", EmbeddedResources::knob_big_png, EmbeddedResources::knob_big_pngSize },
        { "the background (RGB)", EmbeddedResources::background_png, EmbeddedResources::background_pngSize },
        { "a switch", EmbeddedResources::switch_on_png, EmbeddedResources::switch_on_pngSize },
    };

    for (const auto& image : images)
    {
        const auto whole = skinimages::decode (image.data, image.size);
        ASSERT_TRUE (whole.isValid()) << image.name;
        const int height = whole.getHeight();

        // Raised before the decode begins (no row is decoded), after its first row, midway, and
        // after the last row but one: the rows of an image's last 32 KiB are written once its data
        // is all inflated, one after another.
        for (const int stopAfterRow : { -1, 0, height / 2, height - 2 })
        {
            SCOPED_TRACE (std::string (image.name) + ", raised after row " + std::to_string (stopAfterRow));
            std::atomic<bool> stop { stopAfterRow < 0 };
            int rows = 0;
            int rowsAfterTheStop = 0;
            const DecodedRowsOnThisThread watch ([&] (int row) {
                ++rows;
                if (stop.load())
                    ++rowsAfterTheStop;
                if (row == stopAfterRow)
                    stop.store (true);
            });

            EXPECT_FALSE (SkinImageDecoder::decode (image.data, static_cast<size_t> (image.size), stop).isValid());
            EXPECT_EQ (rowsAfterTheStop, 0);
            EXPECT_EQ (rows, stopAfterRow + 1);
        }

        // Decoded again, it is whole.
        const std::atomic<bool> neverRaised { false };
        EXPECT_TRUE (skinimages::sameBytes (SkinImageDecoder::decode (image.data, static_cast<size_t> (image.size), neverRaised), whole)) << image.name;
    }

    // Nor does a stopped decode begin JUCE's reader for data of its own.
    juce::Image written (juce::Image::ARGB, 7, 5, true);
    juce::MemoryOutputStream stream;
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (written, stream));
    const std::atomic<bool> raised { true };
    EXPECT_TRUE (SkinImageDecoder::decode (stream.getData(), stream.getDataSize()).isValid());
    EXPECT_FALSE (SkinImageDecoder::decode (stream.getData(), stream.getDataSize(), raised).isValid());
}

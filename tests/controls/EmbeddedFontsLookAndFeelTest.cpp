// The process's default look-and-feel of the plug-in: every family is the embedded Open Sans, and
// once it is installed JUCE's own font resolution (a font without a typeface of its own, the
// fallback for a character a typeface lacks) gives Open Sans too; a new GUI session installs a new
// one.
#include "controls/EmbeddedFontsLookAndFeel.h"
#include "controls/TorvelLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
using torvel::EmbeddedFontsLookAndFeel;

bool ownIsTheDefault()
{
    return dynamic_cast<EmbeddedFontsLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()) != nullptr;
}
} // namespace

TEST (EmbeddedFontsLookAndFeel, AnswersEveryFamilyWithTheEmbeddedOpenSans)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    auto& lookAndFeel = *EmbeddedFontsLookAndFeel::getInstance();
    const auto regular = torvel::TorvelLookAndFeel::regularTypeface();
    const auto bold = torvel::TorvelLookAndFeel::boldTypeface();

    for (const auto& family : { juce::Font::getDefaultSansSerifFontName(),
                                juce::Font::getDefaultSerifFontName(),
                                juce::Font::getDefaultMonospacedFontName(),
                                juce::String ("TorvelKnob"),
                                juce::String ("DejaVu Sans"),
                                juce::String ("PingFang SC"),
                                juce::String ("No Such Family") })
    {
        struct Case
        {
            int style;
            juce::Typeface* expected;
        } const cases[] = {
            { juce::Font::plain, regular.get() },
            { juce::Font::bold, bold.get() },
            { juce::Font::italic, regular.get() },
            { juce::Font::bold | juce::Font::italic, regular.get() },
            { juce::Font::bold | juce::Font::underlined, regular.get() },
        };
        for (const auto& c : cases)
            EXPECT_EQ (lookAndFeel.getTypefaceForFont (juce::Font (family, 14.0f, c.style)).get(), c.expected) << family << " style " << c.style;
    }
}

TEST (EmbeddedFontsLookAndFeel, OnceInstalledJucesOwnFontResolutionGivesOpenSans)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    EmbeddedFontsLookAndFeel::install();
    ASSERT_TRUE (ownIsTheDefault());
    auto* installed = &juce::LookAndFeel::getDefaultLookAndFeel();
    EmbeddedFontsLookAndFeel::install();
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), installed) << "installed once";

    const auto regular = torvel::TorvelLookAndFeel::regularTypeface();
    const auto bold = torvel::TorvelLookAndFeel::boldTypeface();
    EXPECT_EQ (juce::Font (14.0f).getTypefacePtr(), regular);
    EXPECT_EQ (juce::Font (12.5f, juce::Font::bold).getTypefacePtr(), bold);
    EXPECT_EQ (juce::Font ("DejaVu Serif", 20.0f, juce::Font::plain).getTypefacePtr(), regular);
    EXPECT_EQ (juce::Font (juce::Font::getDefaultMonospacedFontName(), 20.0f, juce::Font::bold).getTypefacePtr(), bold);
    // The font a typeface asks for a character it lacks.
    EXPECT_EQ (juce::Font (juce::Font::getFallbackFontName(), juce::Font::getFallbackFontStyle(), 10.0f).getTypefacePtr(), regular);
}

TEST (EmbeddedFontsLookAndFeel, ANewGuiSessionInstallsANewOne)
{
    {
        const juce::ScopedJuceInitialiser_GUI juce;
        EmbeddedFontsLookAndFeel::install();
        EXPECT_TRUE (ownIsTheDefault());
    }
    // The framework deleted it with the rest of its GUI.
    const juce::ScopedJuceInitialiser_GUI juce;
    EXPECT_EQ (EmbeddedFontsLookAndFeel::getInstanceWithoutCreating(), nullptr);
    EXPECT_FALSE (ownIsTheDefault());
    EmbeddedFontsLookAndFeel::install();
    EXPECT_TRUE (ownIsTheDefault());
    EXPECT_EQ (juce::Font (14.0f).getTypefacePtr(), torvel::TorvelLookAndFeel::regularTypeface());
}

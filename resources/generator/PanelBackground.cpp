/*
 * Builds the background in layers on one image, with positions taken from the layout in design
 * units and multiplied up to image pixels. The case comes first, then the keyboard well, the panel
 * plate, the switch recesses with their titles, and the envelope plate; each step may paint over
 * the earlier ones, so the order matters. Textures are painted straight into an image, and shading
 * and lines go over them through a juce::Graphics opened afterwards.
 */
#include "PanelBackground.h"

#include "PanelLayout.h"
#include "SkinCanvas.h"
#include "SwitchImages.h"

namespace skin
{
namespace
{
constexpr float scale = static_cast<float> (layout::skinScale);

juce::Rectangle<int> toSkin (juce::Rectangle<int> design)
{
    // Scales position and size together: the speaker switch at 60, 300 sized 49 x 70 becomes 120,
    // 600 sized 98 x 140.
    return design * layout::skinScale;
}

juce::Rectangle<float> toSkin (juce::Rectangle<float> design)
{
    return design * scale;
}

const juce::Colour panelColour { 0xffddd7cb };
const juce::Colour printColour { 0xff3a3836 };
const juce::Colour wellColour { 0xff1b1b1c };

void paintCase (juce::Image& image)
{
    const auto width = image.getWidth();
    const auto height = image.getHeight();
    const auto leftCheek = layout::leftCheekWidth * layout::skinScale;
    const auto rightCheek = (layout::rightCheekX)*layout::skinScale;
    // topStripBottom and railBottom name the last row that belongs to the part, so one is added to
    // get the exclusive edge: (23 + 1) * 2 = 48. rightCheekX is already the first column of its
    // cheek and needs no such step.
    const auto topStrip = (layout::topStripBottom + 1) * layout::skinScale;
    const auto railTop = layout::railTop * layout::skinScale;
    const auto railBottom = (layout::railBottom + 1) * layout::skinScale;

    // The left cheek runs the full height beside the page tabs; the right one stops at the rail,
    // because the keyboard bed runs out to the right edge below it.
    paintWood (image, { 0, 0, leftCheek, height }, false, 11u);
    paintWood (image, { rightCheek, 0, width - rightCheek, railTop }, false, 23u);
    paintWood (image, { leftCheek, 0, rightCheek - leftCheek, topStrip }, true, 37u);
    paintWood (image, { leftCheek, railTop, width - leftCheek, railBottom - railTop }, true, 41u);

    juce::Graphics g (image);

    // Joints between the boards.
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    // This joint uses the last column of the left cheek and the next one the first column of the
    // right cheek. Both lie just outside the panel plate, which is painted later and would
    // otherwise cover them.
    g.drawVerticalLine (leftCheek - 1, 0.0f, static_cast<float> (height));
    g.drawVerticalLine (rightCheek, 0.0f, static_cast<float> (railTop));
    g.drawHorizontalLine (railTop, static_cast<float> (rightCheek), static_cast<float> (width));

    // Rounded front edge of the rail: lit along its top, shading into the keyboard well below.
    const auto rail = juce::Rectangle<float> (static_cast<float> (leftCheek), static_cast<float> (railTop), static_cast<float> (width - leftCheek), static_cast<float> (railBottom - railTop));
    juce::ColourGradient railShade (juce::Colours::white.withAlpha (0.22f), 0.0f, rail.getY(), juce::Colours::black.withAlpha (0.45f), 0.0f, rail.getBottom(), false);
    // Both inner stops are fully transparent, so the wood shows unshaded between them: on the 54
    // px rail, from about 16 to 38 px down.
    railShade.addColour (0.3, juce::Colours::transparentWhite);
    railShade.addColour (0.7, juce::Colours::transparentBlack);
    g.setGradientFill (railShade);
    g.fillRect (rail);

    // Varnish sheen on the cheeks.
    for (const auto x : { 0, rightCheek })
    {
        // An x of 0 identifies the left cheek, the only one that runs the full height; the right
        // one stops at the rail.
        const auto cheekHeight = x == 0 ? height : railTop;
        const auto cheek = juce::Rectangle<float> (static_cast<float> (x), 0.0f, static_cast<float> (width - rightCheek), static_cast<float> (cheekHeight));
        juce::ColourGradient sheen (juce::Colours::black.withAlpha (0.25f), cheek.getX(), 0.0f, juce::Colours::black.withAlpha (0.25f), cheek.getRight(), 0.0f, false);
        sheen.addColour (0.35, juce::Colours::white.withAlpha (0.08f));
        sheen.addColour (0.6, juce::Colours::transparentWhite);
        g.setGradientFill (sheen);
        g.fillRect (cheek);
    }
}

void paintKeyboardWell (juce::Image& image)
{
    // The well starts on the row after the rail, 461, and its height of 626 - 460 - 1 = 165 takes
    // it exactly to the bottom edge.
    const auto well = juce::Rectangle<int> (layout::leftCheekWidth, layout::railBottom + 1, layout::designWidth - layout::leftCheekWidth, layout::designHeight - layout::railBottom - 1);
    paintGrain (image, toSkin (well), wellColour, 7.0f, 53u);

    juce::Graphics g (image);
    const auto area = toSkin (well).toFloat();
    // The shadow under the rail fades out within 36 px. Below that the gradient holds its
    // transparent end colour, so filling the whole area is harmless.
    juce::ColourGradient shade (juce::Colours::black.withAlpha (0.7f), 0.0f, area.getY(), juce::Colours::transparentBlack, 0.0f, area.getY() + 36.0f, false);
    g.setGradientFill (shade);
    g.fillRect (area);
}

void paintPanelPlate (juce::Image& image)
{
    const auto plate = toSkin (layout::panel);
    paintBrushedPlate (image, plate, panelColour, 5.0f, 71u);

    juce::Graphics g (image);
    const auto area = plate.toFloat();

    // The case overhangs the plate a little: soft shadows along the top and the cheeks.
    juce::ColourGradient top (juce::Colours::black.withAlpha (0.45f), 0.0f, area.getY(), juce::Colours::transparentBlack, 0.0f, area.getY() + 16.0f, false);
    g.setGradientFill (top);
    // Each strip is as deep as its gradient is long, here 16 px, so the shadow ends without a
    // visible step.
    g.fillRect (area.withHeight (16.0f));
    juce::ColourGradient left (juce::Colours::black.withAlpha (0.3f), area.getX(), 0.0f, juce::Colours::transparentBlack, area.getX() + 10.0f, 0.0f, false);
    g.setGradientFill (left);
    g.fillRect (area.withWidth (10.0f));
    juce::ColourGradient right (juce::Colours::transparentBlack, area.getRight() - 10.0f, 0.0f, juce::Colours::black.withAlpha (0.3f), area.getRight(), 0.0f, false);
    g.setGradientFill (right);
    g.fillRect (area.withTrimmedLeft (area.getWidth() - 10.0f));

    // The top bar is a slightly deeper band of the same plate.
    const auto headerBottom = static_cast<float> (layout::separatorY[0] * layout::skinScale);
    g.setColour (juce::Colours::black.withAlpha (0.06f));
    // withBottom keeps the top edge and moves only the lower one, so the band runs from y 48 to
    // the first separator at 146.
    g.fillRect (area.withBottom (headerBottom));

    // Polished trim along the foot of the panel, where it meets the rail.
    const auto trim = juce::Rectangle<float> (area.getX(), area.getBottom() - 8.0f, area.getWidth(), 8.0f);
    juce::ColourGradient chrome (juce::Colour (0xfff2f2f0), 0.0f, trim.getY(), juce::Colour (0xff7c7b78), 0.0f, trim.getBottom(), false);
    chrome.addColour (0.5, juce::Colour (0xffb9b8b4));
    g.setGradientFill (chrome);
    g.fillRect (trim);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    // The dark line sits one pixel above the trim, separating it from the plate: the trim starts
    // at 860 and the line is at 859.
    g.drawHorizontalLine (juce::roundToInt (trim.getY()) - 1, trim.getX(), trim.getRight());
}

/** A bank title centred over the switches, with rules running out to both ends. */
void paintBankTitle (juce::Graphics& g, const juce::String& title, int leftX, int rightX)
{
    const auto y = 78.0f * scale;
    const auto height = 12.0f * scale;
    const auto font = openSans (true, 10.5f * scale).withExtraKerningFactor (0.12f);
    // The padding is shared by both sides, leaving 14 image pixels between the text and each rule.
    const auto titleWidth = textWidth (font, title) + 14.0f * scale;
    // The inset keeps neighbouring titles apart: VOICES ends and EFFECTS begins at design x 635,
    // so their rules stop 12 px from each other.
    const auto left = static_cast<float> (leftX) * scale + 6.0f;
    const auto right = static_cast<float> (rightX) * scale - 6.0f;
    const auto centre = (left + right) * 0.5f;

    paintPrintedText (g, title, { centre - titleWidth * 0.5f, y, titleWidth, height }, font, printColour, juce::Justification::centred);

    const auto ruleY = y + height * 0.5f;
    for (const auto& [from, to] : { std::pair<float, float> { left, centre - titleWidth * 0.5f }, std::pair<float, float> { centre + titleWidth * 0.5f, right } })
    {
        // A faint light line one pixel below the dark one makes the rule look pressed into the
        // plate.
        g.setColour (juce::Colours::white.withAlpha (0.4f));
        g.drawLine (from, ruleY + 1.0f, to, ruleY + 1.0f, 1.0f);
        g.setColour (printColour);
        g.drawLine (from, ruleY, to, ruleY, 1.6f);
        // Short upright ticks, 10 px high, close both ends of each rule, including the ends next
        // to the title.
        g.drawLine (from, ruleY - 5.0f, from, ruleY + 5.0f, 1.6f);
        g.drawLine (to, ruleY - 5.0f, to, ruleY + 5.0f, 1.6f);
    }
}

void paintSwitchBanks (juce::Graphics& g)
{
    const auto& rockers = layout::rockers;
    const auto bankLeft = [&] (std::size_t first) { return rockers[first].x; };
    const auto bankRight = [&] (std::size_t last) { return rockers[last].x + layout::rockerWidth; };

    // Pairs hold the first and last rocker index, both inclusive. Rockers 3 to 10 stand edge to
    // edge and share one recess, although they carry two titles below.
    for (const auto& [first, last] : { std::pair<std::size_t, std::size_t> { 0, 2 }, std::pair<std::size_t, std::size_t> { 3, 10 } })
    {
        const auto bank = juce::Rectangle<float> (static_cast<float> (bankLeft (first)), static_cast<float> (layout::rockerY), static_cast<float> (bankRight (last) - bankLeft (first)), static_cast<float> (layout::rockerHeight));
        // The margin is added after scaling, so it is 5 image pixels rather than 5 design units.
        paintRecess (g, toSkin (bank).expanded (5.0f), 7.0f, juce::Colour (0xff0e0e0d));
    }

    paintBankTitle (g, "FOOTAGE", bankLeft (0), bankRight (2));
    paintBankTitle (g, "VOICES", bankLeft (3), bankRight (7));
    paintBankTitle (g, "EFFECTS", bankLeft (8), bankRight (10));

    // A recessed seat for the speaker rocker.
    paintRecess (g, toSkin (layout::speakerSwitch.toFloat()).expanded (3.0f), 6.0f, juce::Colour (0xff0e0e0d));
}

void paintEnvelopePlate (juce::Image& image)
{
    const auto plate = toSkin (layout::envelopePlate).toFloat();
    {
        juce::Graphics g (image);
        juce::Path outline;
        outline.addRoundedRectangle (plate, 16.0f);
        // The shadow goes down before the plate, which then covers all but its outer edge.
        paintSoftShadow (g, outline, 8, { 2.0f, 4.0f }, 0.45f);
    }

    // Anodised texture inside the plate's rounded outline.
    auto texture = newImage (plate.toNearestInt().getWidth(), plate.toNearestInt().getHeight());
    // The grain fills a rectangle, so it is painted into a separate image first and then drawn
    // through the rounded clip; painted directly, it would square off the corners.
    paintGrain (texture, texture.getBounds(), juce::Colour (0xff2a2b2b), 6.0f, 97u);

    juce::Graphics g (image);
    {
        juce::Graphics::ScopedSaveState state (g);
        juce::Path outline;
        outline.addRoundedRectangle (plate, 16.0f);
        // The saved state ends with this block, so the outlines and screws that follow are not
        // clipped to the plate.
        g.reduceClipRegion (outline);
        g.drawImageAt (texture, plate.toNearestInt().getX(), plate.toNearestInt().getY());

        juce::ColourGradient sheen (juce::Colours::white.withAlpha (0.07f), plate.getX(), plate.getY(), juce::Colours::black.withAlpha (0.15f), plate.getRight(), plate.getBottom(), false);
        g.setGradientFill (sheen);
        g.fillRect (plate);
    }

    g.setColour (juce::Colour (0xff161616));
    g.drawRoundedRectangle (plate.reduced (0.5f), 16.0f, 2.0f);
    g.setColour (juce::Colour (0x666d6d6d));
    // This line lies 2 px further in than the dark outline, and its corner radius is 2 px smaller,
    // so the two stay parallel round the corners.
    g.drawRoundedRectangle (plate.reduced (2.5f), 14.0f, 1.5f);

    for (std::size_t i = 0; i < layout::envelopeScrews.size(); ++i)
    {
        const auto screw = renderScrew (static_cast<int> (i));
        // Layout positions are the screws' top-left corners: 628, 273 becomes 1256, 546.
        const auto where = layout::envelopeScrews[i] * layout::skinScale;
        g.drawImageAt (screw, where.x, where.y);
    }
}
} // namespace

juce::Image renderPanelBackground()
{
    auto image = newImage (layout::designWidth * layout::skinScale, layout::designHeight * layout::skinScale);

    paintCase (image);
    paintKeyboardWell (image);
    paintPanelPlate (image);

    {
        // The block ends this Graphics before paintEnvelopePlate opens its own on the same image.
        juce::Graphics g (image);
        paintSwitchBanks (g);
    }

    paintEnvelopePlate (image);

    // The window is opaque: every pixel of the background is solid.
    return image.convertedToFormat (juce::Image::RGB);
}
} // namespace skin

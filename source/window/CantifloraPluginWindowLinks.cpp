// The logo's link menu: a click on the logo and the product name opens a menu of the maker's web
// pages, each item with its icon; a pick opens the page in the desktop's web browser.
#include "CantifloraPluginWindow.h"

#include "../controls/DesktopServices.h"
#include "../core/EmbeddedResources.h"
#include "CantifloraEditor.h"
#include "CantifloraWindowHalf.h"

namespace
{
constexpr juce::uint32 linkIconColour = 0xff202020;
constexpr int linkItemHeight = 24;

struct LinkItem
{
    const char* text;
    const char* svg;
    int svgSize;
    const char* address;
};

/** An icon from embedded SVG text, drawn in the menu's text colour. */
std::unique_ptr<juce::Drawable> makeLinkIcon (const char* svg, int size)
{
    auto icon = juce::Drawable::createFromImageData (svg, static_cast<size_t> (size));
    if (icon != nullptr)
        icon->replaceColour (juce::Colours::black, juce::Colour (linkIconColour));
    return icon;
}
} // namespace

void CantifloraPluginWindow::initLinkMenu()
{
    using namespace EmbeddedResources;
    // Placeholder addresses on the reserved example domain until the product has its own pages.
    const LinkItem items[] = {
        { "www.example.com", quillmoorelogo_svg, quillmoorelogo_svgSize, "https://www.example.com/" },
        { "Join our Discord server", discord_svg, discord_svgSize, "https://www.example.com/chat" },
        { "Follow us on Instagram", instagram_svg, instagram_svgSize, "https://www.example.com/instagram" },
        { "Follow us on Bluesky", twitter_svg, twitter_svgSize, "https://www.example.com/bluesky" },
        { "Follow us on Facebook", facebook_svg, facebook_svgSize, "https://www.example.com/facebook" },
        { "Watch us on Youtube", youtube_svg, youtube_svgSize, "https://www.example.com/videos" },
    };

    linkMenu.clear();
    linkMenu.setLookAndFeel (&editor.getWindowHalf().lookAndFeel);
    for (const auto& link : items)
    {
        juce::PopupMenu::Item item (link.text);
        item.setImage (makeLinkIcon (link.svg, link.svgSize));
        item.setAction ([address = juce::String (link.address)] { torvel::DesktopServices::current().openWebPage (address); });
        linkMenu.addItem (std::move (item));
        if (&link == items)
            linkMenu.addSeparator();
    }
}

void CantifloraPluginWindow::showLinkMenu()
{
    initLinkMenu();
    linkMenu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&linkArea).withStandardItemHeight (linkItemHeight));
}

// The preset browser's layout and painting: the panel in the browser, its title row, the three
// columns with their buttons and lists, the fitting of the preset columns and their header.
#include "PresetBrowser.h"

#include "../controls/EmbeddedTypefaces.h"

namespace torvel
{
namespace
{
constexpr int minimumPanelWidth = 320;
constexpr int minimumPanelHeight = 220;
constexpr int edgeMargin = 8;
constexpr int contentInset = 14;
constexpr int titleRowHeight = 44;
constexpr int bankColumnWidth = 131;
constexpr int categoryColumnWidth = 148;
constexpr int columnGap = 24;
constexpr int labelRowHeight = 24;
constexpr int bottomStripHeight = 24;
constexpr int buttonSize = 20;
constexpr int buttonStep = 22;
constexpr int headerBandHeight = 24;
constexpr int bankListBottomGap = 4;
constexpr float panelCornerSize = 9.0f;
constexpr int separatorOffset = 12;
constexpr float headerCornerSize = 4.0f;
constexpr float headerFontHeight = 10.0f;
constexpr int headerHeight = 22;
constexpr int headerTextInset = 6;
constexpr int chevronSpace = 14;
constexpr float chevronAlpha = 0.72f;

/** Takes n (no more than there is) from the top of area and returns it. */
juce::Rectangle<int> takeTop (juce::Rectangle<int>& area, int n)
{
    return area.removeFromTop (juce::jmin (n, area.getHeight()));
}

juce::Rectangle<int> takeBottom (juce::Rectangle<int>& area, int n)
{
    return area.removeFromBottom (juce::jmin (n, area.getHeight()));
}

juce::Rectangle<int> takeLeft (juce::Rectangle<int>& area, int n)
{
    return area.removeFromLeft (juce::jmin (n, area.getWidth()));
}
} // namespace

// Centres the panel at its preferred size, cut down to leave 8 pixels on each side. The minimum
// size wins over the margins: a browser 300 wide still gets a 320 wide panel at x = 8, which runs
// past the right edge. A preferred 900 by 600 in 800 by 500 becomes 784 by 484 at (8, 8).
juce::Rectangle<int> PresetBrowser::panelBoundsFor (int preferredWidth, int preferredHeight, int width, int height)
{
    const int w = preferredWidth < minimumPanelWidth ? minimumPanelWidth : juce::jmin (preferredWidth, juce::jmax (minimumPanelWidth, width - 2 * edgeMargin));
    const int h = preferredHeight < minimumPanelHeight ? minimumPanelHeight : juce::jmin (preferredHeight, juce::jmax (minimumPanelHeight, height - 2 * edgeMargin));

    // Within 15 pixels of the edges the panel keeps an 8-pixel margin on the left or top.
    constexpr int nearEdge = 15;
    constexpr int farMargin = 7;
    int x = (width - w) / 2;
    if (width - w <= nearEdge)
        x = edgeMargin;
    if (w + x >= width - farMargin)
        x = juce::jmax (edgeMargin, width - w - edgeMargin);
    int y = (height - h) / 2;
    if (h + y >= height - farMargin)
        y = juce::jmax (edgeMargin, height - h - edgeMargin);
    return { x, y, w, h };
}

void PresetBrowser::resized()
{
    // An empty panel falls back to the preferred size. The result is stored in the member because
    // paint draws the panel from the same bounds.
    if (panelBounds.getWidth() < 1 || panelBounds.getHeight() < 1)
        panelBounds = { 1, 1, preferredPanelWidth, preferredPanelHeight };
    const auto panel = panelBounds;
    const int px = panel.getX(), py = panel.getY(), pw = panel.getWidth();

    titleLabel.setBounds (px + contentInset, py + 9, 240, 24);
    closeButton.setBounds (px + pw - 32, py + 10, 22, 22);
    darkModeButton.setBounds (closeButton.getX() - 28, py + 10, 22, 22);
    searchBox.setBounds (darkModeButton.getX() - 138, py + 11, 130, 20);
    // The status line fills the title row between the title and the search field, room for two
    // lines of its text.
    constexpr int statusGap = 10;
    const int statusX = titleLabel.getRight();
    statusLabel.setBounds (statusX, py + 6, juce::jmax (0, searchBox.getX() - statusGap - statusX), 32);

    auto content = juce::Rectangle<int> (px + contentInset, py + contentInset, juce::jmax (0, pw - 2 * contentInset), juce::jmax (0, panel.getHeight() - 2 * contentInset));
    const int x0 = content.getX(), y0 = content.getY(), contentWidth = content.getWidth(), contentBottom = content.getBottom();
    // The take functions cut the strip off content itself, so yr below is the top of what remains
    // under the title row.
    takeTop (content, titleRowHeight);
    const int yr = content.getY();

    // The columns are cut from a copy, so content keeps its full width for the cuts by height
    // below. The preset column takes what is left: 756 - 131 - 24 - 148 - 24 = 429 for a 784 wide
    // panel. In a narrow panel the later columns shrink to zero instead of going negative.
    auto across = content;
    const auto bankColumn = takeLeft (across, bankColumnWidth);
    takeLeft (across, columnGap);
    const auto categoryColumn = takeLeft (across, categoryColumnWidth);
    takeLeft (across, columnGap);
    const auto presetColumn = across;
    const int xb = bankColumn.getX(), b = bankColumn.getWidth();
    const int xc = categoryColumn.getX(), c = categoryColumn.getWidth();
    const int xp = presetColumn.getX(), p = presetColumn.getWidth();

    // The heights really obtained, which are less than 24 when the panel runs out of room. The
    // list positions below build on these and not on the constants.
    const int lr = takeTop (content, labelRowHeight).getHeight();
    const int bs = takeBottom (content, bottomStripHeight).getHeight();
    auto rest = content;

    // The labels leave room for their buttons: two take 20 + 22 = 42 pixels and three take 64,
    // each with 4 more as a gap.
    banksLabel.setBounds (xb, yr, juce::jmax (0, b - 46), lr);
    categoriesLabel.setBounds (xc, yr, juce::jmax (0, c - 46), lr);
    presetsLabel.setBounds (xp, yr, juce::jmax (0, p - 68), lr);

    const int by = yr + 1;
    removeBankButton.setBounds (xb + b - buttonSize, by, buttonSize, buttonSize);
    addBankButton.setBounds (removeBankButton.getX() - buttonStep, by, buttonSize, buttonSize);
    removeCategoryButton.setBounds (xc + c - buttonSize, by, buttonSize, buttonSize);
    addCategoryButton.setBounds (removeCategoryButton.getX() - buttonStep, by, buttonSize, buttonSize);
    deletePresetButton.setBounds (x0 + contentWidth - buttonSize, by, buttonSize, buttonSize);
    assignCategoryButton.setBounds (deletePresetButton.getX() - buttonStep, by, buttonSize, buttonSize);
    showInFolderButton.setBounds (assignCategoryButton.getX() - buttonStep, by, buttonSize, buttonSize);

    // The import and export buttons sit in the bottom strip under the add and remove bank buttons,
    // whose positions must be set by now.
    const int stripY = y0 + (contentBottom - y0) - bs + 2;
    importButton.setBounds (addBankButton.getX(), stripY, buttonSize, buttonSize);
    exportButton.setBounds (removeBankButton.getX(), stripY, buttonSize, buttonSize);

    // The bank list stays above the bottom strip: it loses the header band at the top and ends 4
    // pixels before the strip.
    auto bankArea = rest;
    takeBottom (bankArea, bankListBottomGap);
    const int band = takeTop (bankArea, headerBandHeight).getHeight();
    bankList.setBounds (xb, yr + lr + band, b, bankArea.getHeight());
    // These two lists are as tall as rest but start bs lower, so they run down over the strip's
    // height to the bottom of the content, and the space gained above them holds the preset
    // header.
    categoryList.setBounds (xc, yr + lr + bs, c, rest.getHeight());
    presetList.setBounds (xp, yr + lr + bs, p, rest.getHeight());

    // Comes last because it reads the new width of presetList.
    fitPresetColumns();
}

// Makes the columns fill the list's width beside the star area. Extra width goes to NAME alone,
// missing width is taken from the columns above their minimum, and if even the minimums don't fit,
// they are used and the columns run past the list.
void PresetBrowser::fitPresetColumns()
{
    const int listWidth = presetList.getWidth();
    // With no room at all the widths stay as they are, so they are still there when the list gets
    // wider.
    if (listWidth <= starAreaWidth)
        return;
    const int available = listWidth - starAreaWidth;

    int minimumSum = 0;
    for (const auto width : minimumColumnWidths)
        minimumSum += width;
    if (available < minimumSum)
    {
        columnWidths = minimumColumnWidths;
        return;
    }

    int sum = 0;
    for (const auto width : columnWidths)
        sum += width;
    if (available > sum)
    {
        columnWidths[nameColumn] += available - sum;
        return;
    }

    // NAME gives first, RATING last.
    constexpr std::array<int, 4> shrinkOrder { nameColumn, tagsColumn, authorColumn, ratingColumn };
    // Each round takes one pixel from every column still above its minimum. With 6 pixels too many
    // and all columns able to give, NAME and TAGS lose 2 each, AUTHOR and RATING 1 each.
    while (sum > available)
    {
        bool shrunk = false;
        for (const auto column : shrinkOrder)
        {
            auto& width = columnWidths[static_cast<size_t> (column)];
            if (width > minimumColumnWidths[static_cast<size_t> (column)])
            {
                --width;
                --sum;
                shrunk = true;
                if (sum <= available)
                    return;
            }
        }
        // The minimums are known to fit here, so an excess means some column can still give. The
        // test keeps the loop from running forever should that stop being true.
        if (! shrunk)
            return;
    }
}

void PresetBrowser::paint (juce::Graphics& g)
{
    // Covers the whole browser, so the shade shows around the panel drawn over it.
    g.fillAll (palette.shade);

    const auto panel = panelBounds.toFloat();
    g.setColour (palette.panel);
    g.fillRoundedRectangle (panel, panelCornerSize);
    g.setColour (palette.panelOutline);
    g.drawRoundedRectangle (panel, panelCornerSize, 1.0f);

    const int px = panelBounds.getX(), py = panelBounds.getY();
    const int bottom = py + panelBounds.getHeight() - contentInset;
    constexpr int titleRuleOffset = 42;
    g.setColour (palette.separator);
    g.fillRect (px, py + titleRuleOffset, panelBounds.getWidth(), 1);
    // The rules run down the middle of the 24 pixel gaps, 12 left of the category and preset
    // lists. They start a header band above the list, level with the bottom of the column title,
    // and are left out when the panel is too low.
    for (const auto* list : { &categoryList, &presetList })
    {
        const int top = list->getY() - headerBandHeight;
        if (bottom > top)
            g.fillRect (list->getX() - separatorOffset, top, 1, bottom - top);
    }

    paintPresetHeader (g);
}

void PresetBrowser::paintPresetHeader (juce::Graphics& g)
{
    // The header fills the band between the column title and the list: 22 pixels high from hb + 1,
    // so one pixel stays free above and below it within the 24.
    const int hb = presetsLabel.getBottom();
    const int listX = presetList.getX();
    g.setColour (palette.header);
    g.fillRoundedRectangle (juce::Rectangle<int> (listX, hb + 1, juce::jmax (0, presetList.getWidth()), headerHeight).toFloat(), headerCornerSize);

    g.setFont (EmbeddedTypefaces::atSansSize (headerFontHeight, true));
    // The index picks the title and its entry in columnWidths and is compared with sortColumn, so
    // the titles must stand in the order of the column numbers.
    static constexpr std::array<const char*, 4> titles { "NAME", "RATING", "TAGS", "AUTHOR" };
    int cx = listX + starAreaWidth;
    for (size_t i = 0; i < titles.size(); ++i)
    {
        const int width = columnWidths[i];
        const bool isSortColumn = static_cast<int> (i) == sortColumn;
        // A column 60 wide leaves 48 for its title, or 34 when the chevron needs its 14. Very
        // narrow columns end at 0, never below.
        int textWidth = juce::jmax (0, width - 2 * headerTextInset);
        if (isSortColumn)
            textWidth -= juce::jmin (textWidth, chevronSpace);
        g.setColour (palette.mutedText);
        g.drawText (titles[i], cx + headerTextInset, hb, textWidth, headerBandHeight, juce::Justification::centredLeft, true);

        if (isSortColumn)
        {
            // For columns of 19 pixels or more this puts the chevron's middle 12 pixels left of
            // the column's right edge: at cx + 48 for a width of 60, clear of the title that ends
            // at cx + 40. The minimums keep the sums from going negative in narrower ones.
            const int t = width - juce::jmin (width, 5);
            const int u = juce::jmin (t, chevronSpace);
            const auto x = static_cast<float> (cx + t - u + 4 + juce::jmax (0, u - 8) / 2);
            const auto y = static_cast<float> (hb + 12);
            constexpr float dx = 3.2f, dy = 2.1f;
            // y grows downwards, so a negative tip lifts the middle point and the chevron points
            // up for ascending order.
            const float tip = sortAscending ? -dy : dy;
            juce::Path chevron;
            chevron.startNewSubPath (x - dx, y - tip);
            chevron.lineTo (x, y + tip);
            chevron.lineTo (x + dx, y - tip);
            g.setColour (palette.primaryText.withAlpha (chevronAlpha));
            g.strokePath (chevron, juce::PathStrokeType (1.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }

        if (i + 1 < titles.size())
        {
            g.setColour (palette.separator);
            g.fillRect (cx + width, hb + 4, 1, 16);
        }
        cx += width;
    }
}
} // namespace torvel

#pragma once

#include "../core/ProductInfo.h"
#include "PresetBrowserCloseButton.h"
#include "PresetBrowserMetadataEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace torvel
{
/** The "Save Preset" panel: covers the plug-in window when shown, shades it and draws a rounded
    panel with the fields NAME, BANK, CATEGORY, RATING, TAGS and AUTHOR and the buttons Cancel and
    Save. It proposes a name, bank, category and metadata from the current preset, cleans the typed
    names, creates the target folder, asks (asynchronously) before replacing an existing preset and
    hands the result to its owner's save callback, which writes the file. It writes no preset
    itself.

    Every typed name must stay one literal path component below the preset root, and every folder
    it creates and every file it hands over lies inside the preset root. Banks and categories listed
    from disk are addressed by their folders' own names. Every refusal and failure is shown beside
    the title and in a message box; the panel then stays open with the user's input. Message
    thread. */
class PresetSaveWindow final : public juce::Component,
                               public juce::ComboBox::Listener
{
public:
    /** What the save callback is to write. */
    struct SaveDetails
    {
        /** folder / name, with ".qmp" in place of any extension the name has. */
        juce::File file;
        /** The bank folder, or its category folder when a category is chosen. */
        juce::File folder;
        juce::String name;
        juce::String bank;
        /** Empty for "No Category". */
        juce::String category;
        int rating = 0;
        juce::String tags;
        juce::String author;
    };

    /** Writes the preset; a failed result is shown and keeps the panel open. */
    using SaveCallback = std::function<juce::Result (const SaveDetails&)>;

    /** Five dots; a click sets the rating (a click on the current one clears it), a drag follows. */
    class RatingSelector final : public juce::Component
    {
    public:
        /** The rating, clamped to 0..5; repaints when it changes. */
        void setRating (int newRating);
        int getRating() const noexcept { return rating; }
        /** The rating a press at local x stands for. */
        static int hitValue (float x) noexcept;

        void mouseDown (const juce::MouseEvent& event) override;
        void mouseDrag (const juce::MouseEvent& event) override;
        void paint (juce::Graphics& g) override;

        juce::Colour filledColour { 0xff202020 };
        juce::Colour emptyColour { 0xff74746f };

    private:
        int rating = 0;
    };

    /** A combo box on a white rounded fill with an outline and a thin chevron; its text and popup
        come from the look-and-feel. */
    class RoundedComboBox final : public juce::ComboBox
    {
    public:
        void paint (juce::Graphics& g) override;
        void paintOverChildren (juce::Graphics& g) override;

        juce::Colour textColour { 0xff202020 };
        juce::Colour arrowColour { 0xff74746f };
    };

    static constexpr int fadeMs = 35;
    static constexpr int noCategoryId = 1;
    static constexpr int userBankId = 2;
    static constexpr int firstDiskBankId = 4;
    static constexpr int firstCategoryNameId = 3;
    static constexpr int extraRowHeight = 28;

    PresetSaveWindow();
    ~PresetSaveWindow() override;

    /** Proposes name, bank, category and metadata from the current preset's path and file, fills
        both boxes from disk and fades in with the name field focused. The anchor is not used: the
        panel is centred in the parent. */
    void open (juce::Component* anchor, const juce::String& currentPresetPath, SaveCallback callback);
    /** Fades out and hides; the fields keep their contents. */
    void close();

    /** "New Bank...", then "User", "Factory" and the bank folders on disk; selects selectedBank. */
    void fillBankBox (const juce::String& selectedBank);
    /** "No Category", "New Category..." and the bank's category folders; selects selectedCategory. */
    void fillCategoryBox (const juce::String& bank, const juce::String& selectedCategory);

    /** The chosen bank: the typed new bank cleaned, else the box's item (a folder's own name). */
    juce::String getBankName() const;
    /** The chosen category, as getBankName; empty for "No Category". */
    juce::String getCategoryName() const;
    /** Save is enabled while a name, a bank and (when a new category is chosen) a category are given. */
    void updateSaveButton();
    /** The Save button's action: checks, folder creation, overwrite question, delivery. */
    void save();
    /** Shows message beside the title and in a warning box "Problem saving preset"; stays open. */
    void showError (const juce::String& message);

    /** Trimmed, without the 13 characters a preset name may not hold, at most 128, trimmed. */
    static juce::String cleanPresetName (const juce::String& text);
    /** A bank or category name: trimmed, the 14 characters removed, cut to 128 keeping a short
        extension, trimmed. */
    static juce::String cleanFolderName (const juce::String& text);
    /** The panel's place for the window's size and the rows shown now. */
    juce::Rectangle<int> computePanelBounds() const;
    juce::Rectangle<int> getPanelBounds() const noexcept { return panelBounds; }

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    void comboBoxChanged (juce::ComboBox* box) override;

    juce::Label titleLabel, statusLabel;
    juce::Label nameLabel, bankLabel, categoryLabel, ratingLabel, tagsLabel, authorLabel;
    PresetBrowserMetadataEditor nameField, newBankField, newCategoryField, tagsField, authorField;
    RoundedComboBox bankBox, categoryBox;
    RatingSelector ratingSelector;
    PresetBrowserCloseButton closeButton { "Close preset browser" };
    juce::TextButton cancelButton, saveButton;
    juce::ComponentAnimator animator;
    ProductInfo productInfo;
    /** The preset root and its "Factory" folder; taken at the first open when empty. */
    juce::File presetRoot, factoryFolder;
    juce::File currentPresetFile;
    int prefillRating = 0;
    juce::String prefillTags, prefillAuthor;
    SaveCallback saveCallback;
    int preferredWidth = 320, preferredHeight = 320;
    int newBankItemId = 0, newCategoryItemId = 0;

private:
    /** A file's identity on disk at one moment: what the overwrite question was asked about. */
    struct FileStamp
    {
        juce::int64 modified = 0, size = -1;
        bool operator== (const FileStamp& other) const noexcept { return modified == other.modified && size == other.size; }
    };
    static FileStamp stampOf (const juce::File& file);

    void setUpLabel (juce::Label& label, const juce::String& text, const juce::Font& font, juce::uint32 colour);
    void setUpField (PresetBrowserMetadataEditor& field, const juce::String& placeholder);
    /** The folder of a bank: the factory folder for "Factory", else preset root / bank. */
    juce::File bankFolderFor (const juce::String& bank) const;
    /** The details the fields give now, names cleaned; checks nothing. */
    SaveDetails collectDetails() const;
    /** The checks that need no disk; an empty text when the details may go on. */
    juce::String refusalFor (const SaveDetails& details) const;
    /** Creates the details' folder one level at a time, each inside the preset root. */
    juce::Result makeFolder (const SaveDetails& details) const;
    /** Checks the disk for the details, asks before replacing a preset (again when the file has
        changed since confirmedStamp) and delivers. */
    void submit (const SaveDetails& details, const FileStamp* confirmedStamp);
    void askToOverwrite (const SaveDetails& details, FileStamp stamp);
    void deliver (const SaveDetails& details);
    void layOutRows (juce::Rectangle<int> content);

    juce::Rectangle<int> panelBounds;
    /** Counts opens, so an answer to a question asked before the last open is dropped. */
    int openCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetSaveWindow)
};
} // namespace torvel

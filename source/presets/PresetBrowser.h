#pragma once

#include "../controls/ComboboxSubmenu.h"
#include "../controls/DesktopFileDialog.h"
#include "../core/ProductInfo.h"
#include "PresetBrowserCloseButton.h"
#include "PresetBrowserIconButton.h"
#include "PresetBrowserMetadataEditor.h"
#include "PresetBrowserPalette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace torvel
{
/** The preset library: the in-memory picture of the preset folders on disk (banks, categories,
    presets with their metadata, favourites), the background scan that keeps it current, the
    filtered and sorted lists the browser shows, and the small file services every library
    operation builds on. A component that covers the plug-in window when shown; the window owns one
    for its whole life.

    Layout on disk: [root]/[bank]/[category]/[name].qmp, [root]/[bank]/[name].qmp, and presets
    lying directly in the root, which belong to the bank "Factory". Names starting with ".torvel-"
    are the library's hidden working files and folders and never appear in it.

    Threads: everything runs on the message thread, apart from the scanner thread "Preset Browser
    Scanner" (run, scanFolder, buildFolderEntries) and readPresetMetadata, which any thread may
    call. The scanner hands its results over under one lock through an asynchronous update. The
    functions marked "any thread" read the library roots, which change only while the scanner is
    stopped (addLibraryRoot, reloadLibrary). */
class PresetBrowser : public juce::Component,
                      public juce::TextEditor::Listener,
                      private juce::Thread,
                      private juce::AsyncUpdater,
                      private juce::Timer
{
public:
    /** One library root: a folder of banks, or (isBank) a folder that is itself one bank. */
    struct PresetRoot
    {
        juce::File folder;
        /** The bank's name when the root is one bank. */
        juce::String bankName;
        /** Bank of presets lying directly in a root of banks; "Factory" when empty. */
        juce::String defaultBank;
        bool isBank = false;
        /** Presets and folders under this root may be changed. */
        bool editable = true;
    };

    /** One bank or category folder as an operation addresses it. */
    struct PresetLocation
    {
        juce::String bank;
        /** Empty for the bank folder itself. */
        juce::String category;
        /** The folder; an empty file means that no folder may be used. */
        juce::File folder;
        /** The folder is one the last scan found (not one built from a typed name). Operations
            that remove or replace a bank or category act only on such a location. */
        bool foundByScan = false;
    };

    /** Rating (0 to 5, 0 unrated), tags and author of one preset. */
    struct PresetMetadata
    {
        int rating = 0;
        juce::String tags;
        juce::String author;
    };

    /** One preset file of the library. */
    struct PresetEntry
    {
        juce::File file;
        /** The file name without extension. */
        juce::String name;
        juce::String bank;
        /** The category, or "All Presets" for a preset without one. */
        juce::String category;
        /** The favourite key. */
        juce::String key;
        int rating = 0;
        juce::String tags;
        juce::String author;
        bool favourite = false;
        bool editable = true;
    };

    /** One bank or category folder of the library. */
    struct FolderEntry
    {
        juce::File folder;
        juce::String relativePath;
        juce::String bank;
        /** Empty for a bank folder. */
        juce::String category;
        bool hasCategory = false;
        bool editable = true;
    };

    /** One scanned file or folder: "preset:" or "folder:" plus its favourite key, its modification
        time (ms since 1970, whole seconds) and size (bytes); 0 and 0 when it cannot be examined. */
    struct FileStamp
    {
        juce::String key;
        juce::int64 modificationTime = 0;
        juce::int64 size = 0;

        bool operator== (const FileStamp& other) const noexcept { return key == other.key && modificationTime == other.modificationTime && size == other.size; }
        bool operator!= (const FileStamp& other) const noexcept { return ! operator== (other); }
    };

    /** One bank or category row: its name and how many presets it holds. */
    struct FilterRow
    {
        juce::String name;
        int count = 0;
    };

    /** Columns of the preset list, the sort keys. */
    enum SortColumn
    {
        nameColumn = 0,
        ratingColumn = 1,
        tagsColumn = 2,
        authorColumn = 3
    };

    /** Row names with a meaning of their own. */
    static constexpr const char* allPresetsName = "All Presets";
    static constexpr const char* favouritesName = "Favorites";
    static constexpr const char* allCategoriesName = "All Categories";
    static constexpr const char* factoryBankName = "Factory";

    PresetBrowser();
    ~PresetBrowser() override;

    //==============================================================================
    // Library roots and the store on disk (PresetBrowserStore.cpp). Message thread unless noted.

    /** The product's root: folder, no bank name, default bank "Factory", a folder of banks, editable. */
    static PresetRoot makeDefaultRoot (const juce::File& folder);

    /** Stops the scanner, appends root, takes its folder as the preset root when there is none
        yet, and forgets the last scan's signature and stamps, so the next scan is a full one. */
    void addLibraryRoot (const PresetRoot& root);
    bool hasLibraryRoot() const noexcept { return ! roots.isEmpty(); }
    const juce::Array<PresetRoot>& getLibraryRoots() const noexcept { return roots; }
    /** The preset root's path; the base for files under no root. */
    const juce::String& getPresetRootPath() const noexcept { return presetRootPath; }

    /** Index of the root that holds path (the longest matching root folder), or -1. Any thread. */
    int findRootForPath (const juce::String& path) const;

    /** The folder of a bank, or of a category in it. An existing bank or category is the folder the
        last scan found under exactly that name; a new one is built from the cleaned names, each of
        which must be a single literal path component lying directly where it belongs. */
    PresetLocation resolveLocation (const juce::String& bankName, const juce::String& categoryName) const;

    /** True when presets of this bank may be changed. */
    bool isEditableBank (const juce::String& bankName) const;

    /** Rating, tags and author of a preset file; rating 0 and empty texts when it has none or
        cannot be read. Reads through the guarded reader. Any thread. */
    static PresetMetadata readPresetMetadata (const juce::File& presetFile);

    /** Writes the metadata element into a preset file that lies in the library, leaving the rest of
        the document as it is, through a hidden sibling and a rename. Fails with "Preset is not in
        the preset library", "Preset is not valid XML" (or, for a preset beyond the preset
        reader's limits, what PresetMetadataFile::describeRefusal says) or "Could not write preset
        metadata". */
    juce::Result writePresetMetadata (const juce::File& presetFile, const PresetMetadata& metadata);

    /** The attribute of exactly this name, else the first matching it ignoring case, else "". */
    static juce::String findAttributeValue (const juce::XmlElement& element, const juce::String& name);

    /** Writes the favourites changes made since the last reload or save: the file is read again,
        the changes are applied to what it holds, and the result is written and becomes the list.
        A failure is shown with showMessage and returned; the changes are then kept for the next
        save. A file there that could not be read is kept (PresetFavouritesFile), and from then on
        the status text says what became of it. */
    juce::Result saveFavourites();
    /** Appends key to the favourites list unless it is empty or there already; writes nothing. */
    void addFavourite (const juce::String& key);
    /** Removes key from the favourites list; writes nothing. */
    void removeFavourite (const juce::String& key);
    /** The favourite keys in the order they were added. */
    const juce::StringArray& getFavourites() const noexcept { return favourites; }
    /** [settings folder]/Cantiflora.fav */
    juce::File getFavouritesFile() const;

    /** The identity of a preset across the favourites file, the stamps and the entries. Any thread. */
    juce::String favouriteKey (const juce::File& file) const;

    /** A hidden sibling ".torvel-" + name + suffix of file that does not exist yet. */
    static juce::File temporarySiblingFile (const juce::File& file, const juce::String& suffix);

    /** Shows text in the status label and in an asynchronous message box "Preset Browser". */
    void showMessage (const juce::String& text);
    /** Puts text in the status line at the right of the title row, in place of the library's
        preset count, until another text replaces it or the browser is opened again; a count of
        names the last scan left out stays beside it. An empty text brings the count back. */
    void setStatusText (const juce::String& text);
    /** What the status line shows. */
    juce::String getStatusText() const { return statusLabel.getText(); }
    /** How many files and folders the last full scan left out because their names are not valid
        UTF-8 (the framework cannot hold such a name as a path). */
    int getNamesLeftOut() const noexcept { return unlistableNames; }
    /** The status line's words for count names left out. */
    static juce::String leftOutNamesText (int count);

    //==============================================================================
    // The scan (PresetBrowserScanner.cpp).

    /** Stops any running scan, re-reads the favourites file, restores banks left only in a backup
        folder, and starts a scan; a library whose stamps have not changed is recognised without
        opening any preset file. Message thread. */
    void reloadLibrary();

    /** Asks for another scan once the running one finishes; starts one at once when none runs. */
    void requestRescan();

    /** After this browser rewrote a preset file in place: its stamp and its folder's stamp in the
        last scan take the file's and folder's present values, so that the next check still finds
        the library unchanged. Nothing without a complete scan. */
    void refreshStampsAfterWrite (const juce::File& presetFile);

    /** The relative path of a file or folder below its root (or the preset root). Any thread. */
    juce::String relativePathInLocation (const juce::File& file) const;

    /** Sets the entry's bank, category and editable flag from its file's place. Any thread. */
    void assignBankAndCategory (PresetEntry& entry) const;

    /** Appends the presets and folders found below folder (not entering links or working folders);
        false when the scan must stop. Scanner thread. */
    /** Adds the presets and folders below folder; namesLeftOut counts the names that cannot be
        listed (not UTF-8). False when the thread was asked to stop. */
    bool scanFolder (const juce::File& folder, juce::Array<juce::File>& presetFiles, juce::Array<juce::File>& folders, int& namesLeftOut);

    /** Folder entries for a sorted folder list, one per bank and per bank's category. */
    juce::Array<FolderEntry> buildFolderEntries (const juce::Array<juce::File>& folders) const;

    const juce::Array<PresetEntry>& getPresetEntries() const noexcept { return presetEntries; }
    const juce::Array<FolderEntry>& getFolderEntries() const noexcept { return folderEntries; }
    const juce::Array<FileStamp>& getLastStamps() const noexcept { return lastStamps; }
    bool isScanning() const noexcept { return scanning; }
    bool isScanComplete() const noexcept { return scanComplete; }
    bool isRescanPending() const noexcept { return rescanPending; }
    bool hasCompleteLibraryScan() const noexcept { return hasCompleteScan; }

    //==============================================================================
    // Lists, filter and search (PresetBrowserLists.cpp). Message thread.

    /** Rebuilds the category rows, the visible presets and the selected preset row. */
    void filterAndSortLists();
    /** Bank rows, filter, list contents and selections, status text, repaint. */
    void refreshLists();
    /** Rebuilds the bank rows with their counts and settles the selected bank. */
    void rebuildBankRows();
    /** Makes file the current preset without loading it. */
    void setCurrentPresetFile (const juce::File& file);

    void textEditorTextChanged (juce::TextEditor& editor) override;
    /** The field whose text is the search text (the browser's search box); the browser listens to
        it until another field or none is set. The field must outlive the browser or be unset. */
    void setSearchField (juce::TextEditor* field);

    void setSelectedBank (const juce::String& bank);
    void setSelectedCategory (const juce::String& category);
    void setSearchText (const juce::String& text);
    /** A header click: the same column flips the direction, another one sorts ascending by it. */
    void sortByColumn (int column);

    const juce::String& getSelectedBank() const noexcept { return selectedBank; }
    const juce::String& getSelectedCategory() const noexcept { return selectedCategory; }
    const juce::String& getSearchText() const noexcept { return searchText; }
    const juce::String& getCurrentPresetPath() const noexcept { return currentPresetFile; }
    const juce::String& getCurrentPresetName() const noexcept { return currentPresetName; }
    int getSortColumn() const noexcept { return sortColumn; }
    bool isSortAscending() const noexcept { return sortAscending; }
    const juce::Array<FilterRow>& getBankRows() const noexcept { return bankRows; }
    const juce::Array<FilterRow>& getCategoryRows() const noexcept { return categoryRows; }
    const juce::Array<int>& getVisiblePresets() const noexcept { return visiblePresets; }
    int getSelectedPresetRow() const noexcept { return selectedPresetRow; }

    /** The display order of two preset entries by index. */
    bool comparePresetEntries (int a, int b) const;
    /** Full paths in natural order ignoring case. */
    static bool compareFilePaths (const juce::File& a, const juce::File& b);
    /** File names in natural order ignoring case. */
    static bool compareFileNames (const juce::File& a, const juce::File& b);
    /** Preset stamps before folder stamps, then keys in natural order ignoring case. */
    static bool compareFileStamps (const FileStamp& a, const FileStamp& b);
    static void sortFilesByName (juce::Array<juce::File>& files);

    /** The three list models: they answer for their rows from the browser's row arrays, paint
        them and pass their clicks to the browser (PresetBrowserRows.cpp). */
    class BankModel : public juce::ListBoxModel
    {
    public:
        explicit BankModel (PresetBrowser& ownerBrowser)
            : owner (ownerBrowser)
        {
        }
        int getNumRows() override { return owner.bankRows.size(); }
        void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
        void listBoxItemClicked (int row, const juce::MouseEvent& event) override;

    private:
        PresetBrowser& owner;
    };

    class CategoryModel : public juce::ListBoxModel
    {
    public:
        explicit CategoryModel (PresetBrowser& ownerBrowser)
            : owner (ownerBrowser)
        {
        }
        int getNumRows() override { return owner.categoryRows.size(); }
        void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
        void listBoxItemClicked (int row, const juce::MouseEvent& event) override;

    private:
        PresetBrowser& owner;
    };

    class PresetModel : public juce::ListBoxModel
    {
    public:
        explicit PresetModel (PresetBrowser& ownerBrowser)
            : owner (ownerBrowser)
        {
        }
        int getNumRows() override { return owner.visiblePresets.size(); }
        void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
        juce::Component* refreshComponentForRow (int row, bool isRowSelected, juce::Component* existingComponentToUpdate) override;
        void listBoxItemClicked (int row, const juce::MouseEvent& event) override;
        void listBoxItemDoubleClicked (int row, const juce::MouseEvent& event) override;

    private:
        PresetBrowser& owner;
    };

    /** Lies over one preset row and takes the pointer only over the RATING column: a press sets
        or clears a rating, a drag moves it, the release writes it (PresetBrowserRating.cpp). */
    class PresetRatingHitComponent : public juce::Component
    {
    public:
        explicit PresetRatingHitComponent (PresetBrowser& ownerBrowser);
        bool hitTest (int x, int y) override;
        void mouseDown (const juce::MouseEvent& event) override;
        void mouseDrag (const juce::MouseEvent& event) override;
        void mouseUp (const juce::MouseEvent& event) override;

        /** The visible row it stands for; -1 until the list assigns one. */
        int row = -1;

    private:
        PresetBrowser& owner;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetRatingHitComponent)
    };

    juce::ListBox& getBankList() noexcept { return bankList; }
    juce::ListBox& getCategoryList() noexcept { return categoryList; }
    juce::ListBox& getPresetList() noexcept { return presetList; }

    //==============================================================================
    // Preset archives (PresetBrowserArchiveExport.cpp, PresetBrowserArchiveImport.cpp): a bank or
    // the favourites exported to a zip archive, an archive imported as one bank. Message thread.

    /** What an archive will install, worked out before anything is unpacked. */
    struct ImportPlan
    {
        /** The bank the archive installs into; empty when it holds no importable preset. */
        juce::String bankName;
        /** The import root's direct child named bankName. */
        juce::File targetFolder;
        /** The one top-level folder all presets share, stripped on import; empty when none. */
        juce::String topFolder;
        /** Whether bankName was cut to PresetPathRules::maxNameBytes. */
        bool isBankNameShortened = false;
        /** Empty, or why the whole archive is refused (unsafe entries, too many, too large, zip64,
            a damaged directory, or no preset that can be unpacked). */
        juce::String refusal;
    };

    /** Writes the selected bank's presets (or the favourites) into a temporary archive and offers
        it in a save dialog; a chosen file that exists, or that exists once ".zip" is put on its
        name, is replaced only after the user confirms. */
    void choosePresetArchiveToExport();

    /** Writes files into a zip archive at target (replacing it), through a hidden ".writing"
        sibling and a rename; two presets that would share an entry name keep both, the later
        one numbered. Shows "Exported <n> presets" in the status text. */
    juce::Result exportPresets (const juce::Array<juce::File>& files, const juce::File& target);

    /** The entry name of one preset in an export of the selected bank ("/" separated). */
    juce::String archivePathForPreset (const juce::File& file) const;

    /** Asks for an archive and imports it as a bank; an existing bank is replaced only after the
        user confirms. */
    void choosePresetArchiveToImport();

    /** The bank, target folder and top folder an import of archive into importRoot would use. */
    ImportPlan planPresetImport (const juce::File& archive, const juce::File& importRoot) const;

    /** Unpacks archive into a hidden staging folder and swaps it in as the plan's bank; an existing
        bank (only with replace) is kept in a hidden ".backup" folder until the new one is in place,
        and put back when it cannot be. A failure leaves the library as it was. */
    juce::Result importPresetArchive (const juce::File& archive, const ImportPlan& plan, bool replace);

    /** The favourite keys of the presets below folder (links not followed). */
    juce::StringArray favouriteKeysInFolder (const juce::File& folder) const;

    //==============================================================================
    // The browser window (PresetBrowserWindow.cpp, PresetBrowserLayout.cpp). Message thread.

    /** The panel size the opening and the layout start from; 760 x 330 until set. */
    void setPreferredPanelSize (int width, int height);
    juce::Rectangle<int> getPanelBounds() const noexcept { return panelBounds; }
    /** Sets the panel (browser coordinates) and lays the browser out. */
    void setPanelBounds (juce::Rectangle<int> bounds);

    /** The panel for a preferred size in a browser of width x height: centred, kept 8 pixels
        inside the edges, never smaller than 320 x 220. */
    static juce::Rectangle<int> panelBoundsFor (int preferredWidth, int preferredHeight, int width, int height);

    /** Covers the parent, places the panel, starts a library scan, lays out, takes the keyboard
        focus and fades in (35 ms). */
    void open();
    /** Applies a pending cell edit and fades the browser out (35 ms), leaving it hidden. */
    void close();

    /** The palette of the scheme the dark-mode flag names, pushed to every child; repaints. */
    void applyColourScheme();
    /** The dark-mode button's click: its state becomes the scheme, stored for every browser. */
    void toggleDarkMode();
    bool isDarkMode() const noexcept { return darkMode; }
    const PresetBrowserPalette& getPalette() const noexcept { return palette; }

    /** The preset list's columns in the order NAME, RATING, TAGS, AUTHOR. */
    const std::array<int, 4>& getColumnWidths() const noexcept { return columnWidths; }
    static constexpr std::array<int, 4> minimumColumnWidths { 140, 56, 80, 86 };
    /** Fits the columns into the preset list: extra width goes to NAME, a shortfall is taken a
        pixel at a time from NAME, TAGS, AUTHOR and RATING down to their minimums. */
    void fitPresetColumns();

    void paint (juce::Graphics& g) override;
    void resized() override;
    /** Escape closes the browser; other keys are left to the default handling. */
    bool keyPressed (const juce::KeyPress& key) override;

    // The browser's children, in z-order.
    juce::Label titleLabel { {}, "Preset Browser" };
    /** The status line (setStatusText, showMessage, the library's count). */
    juce::Label statusLabel;
    juce::Label banksLabel { {}, "BANKS" }, categoriesLabel { {}, "CATEGORIES" }, presetsLabel { {}, "PRESETS" };
    PresetBrowserIconButton addBankButton { "Add bank", PresetBrowserIconButton::plusIcon };
    PresetBrowserIconButton removeBankButton { "Remove bank", PresetBrowserIconButton::minusIcon };
    PresetBrowserIconButton importButton { "Import presets", PresetBrowserIconButton::importIcon };
    PresetBrowserIconButton exportButton { "Export presets", PresetBrowserIconButton::exportIcon };
    PresetBrowserIconButton addCategoryButton { "Add category", PresetBrowserIconButton::plusIcon };
    PresetBrowserIconButton removeCategoryButton { "Remove category", PresetBrowserIconButton::minusIcon };
    PresetBrowserIconButton assignCategoryButton { "Assign category", PresetBrowserIconButton::moveIcon };
    PresetBrowserIconButton deletePresetButton { "Delete preset", PresetBrowserIconButton::deleteIcon };
    PresetBrowserCloseButton closeButton { "Close preset browser" };
    PresetBrowserIconButton darkModeButton { "Toggle preset browser dark mode", PresetBrowserIconButton::darkModeIcon };
    PresetBrowserIconButton showInFolderButton { "Show preset in folder", PresetBrowserIconButton::folderIcon };
    PresetBrowserMetadataEditor searchBox { "Search" };
    PresetBrowserMetadataEditor locationNameField { "Location name" };
    PresetBrowserMetadataEditor cellEditor { "Cell editor" };

    //==============================================================================
    // Rows, favourites and rating (PresetBrowserRows.cpp, PresetBrowserRating.cpp). Message thread.

    /** Where x (row coordinates) falls in the preset list: starColumn up to 29, then NAME,
        RATING, TAGS, AUTHOR, and beyondColumns past AUTHOR's end. */
    static constexpr int starColumn = -1;
    static constexpr int beyondColumns = 4;
    static constexpr int starAreaWidth = 30;
    int presetColumnAt (int x) const;
    /** The x where column (0 NAME to 3 AUTHOR, 4 its end) starts in a row. */
    int presetColumnStart (int column) const;
    /** The x of the first rating dot in a row. */
    int ratingDotsX() const;
    /** The rating (0 to 5) a pointer at row x points at. */
    int ratingAt (float x) const;

    /** The five-pointed star of the favourites, outer radius 6, inner 2.7, its top point first. */
    static juce::Path starPath (juce::Point<float> centre);
    void paintPresetRow (juce::Graphics& g, int row, int width, int height, bool rowIsSelected);
    void paintBankRow (juce::Graphics& g, int row, int width, int height, bool rowIsSelected);
    void paintCategoryRow (juce::Graphics& g, int row, int width, int height, bool rowIsSelected);

    /** A click on a bank row selects the bank and clears the category. */
    void clickBankRow (int row);
    /** A click on a category row selects it, or clears the filter when it is selected. */
    void clickCategoryRow (int row);
    /** A click at row x of the preset list: the star toggles the favourite, NAME (or beyond the
        columns) loads the preset, RATING sets and writes the rating, TAGS and AUTHOR select. */
    void clickPresetRow (int row, int x);
    /** A double-click at row x starts an inline edit of the NAME, TAGS or AUTHOR cell. */
    void doubleClickPresetRow (int row, int x);

    /** Writes the rating, tags and author of entry index to its file. A failure is shown to the
        user and the entry takes back what the file holds. */
    juce::Result writeEntryMetadata (int entryIndex);

    /** Ends a pending inline cell edit, hiding the cell editor before anything is written. With
        apply the edit's text is handed to inlineEditCommitHook. */
    void commitInlineEdit (bool apply);
    /** -1 none, nameColumn, tagsColumn or authorColumn. */
    int getInlineEditKind() const noexcept { return inlineEditKind; }
    int getInlineEditIndex() const noexcept { return inlineEditIndex; }
    /** Receives (entry index, edit kind, text) of an applied inline edit; set at construction to
        the browser's own rename and tags or author write. */
    std::function<void (int entryIndex, int kind, const juce::String& text)> inlineEditCommitHook;

    /** The cell editor: Return and focus loss apply the edit, Escape drops it. Escape in the
        search field empties it. */
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed (juce::TextEditor& editor) override;
    void textEditorFocusLost (juce::TextEditor& editor) override;

    //==============================================================================
    // The preset box and navigation (PresetBrowserNavigation.cpp). Message thread.

    /** Binds the top bar's preset box: it shows the browser's current preset, its steps move
        through the visible presets and its refreshes rescan the library. currentPresetGetter gives
        the processor's preset path; presetLoadedCallback loads the browser's current preset into
        the processor, and when the processor refuses it (its path is another afterwards) the
        box and the list go back to the processor's preset. Starts following the processor every
        100 ms. */
    void bindPresetBox (ComboboxSubmenu& box, std::function<juce::String()> currentPresetGetter, std::function<void()> presetLoadedCallback);
    /** Takes the processor's preset as the current one when it changed since last looked at. */
    void followCurrentPreset();
    /** A Prev (-1) or Next (+1) step: carried out now, or when the running or a new scan ends. */
    void requestStep (int delta);
    /** Carries out the queued steps, each loading the neighbouring visible preset that exists. */
    void applyPendingSteps();
    bool isLoadingPreset() const noexcept { return loadingPreset; }
    const juce::String& getLastSeenPresetPath() const noexcept { return lastSeenPath; }

    //==============================================================================
    // Editing presets (PresetBrowserEditing.cpp) and the pointer over the browser's own area
    // (PresetBrowserPointer.cpp). Message thread. Every failure is shown with showMessage and
    // returned; names typed by the user must be one literal file name, and every write, move and
    // delete checks that its target lies in the library (links resolved).

    /** Renames entry index's file (cleaned name, extension kept) without ever replacing another
        file; a case-only rename goes through a hidden sibling. The favourite mark and the current
        preset follow the file. */
    juce::Result renamePreset (int entryIndex, const juce::String& newName);
    /** Hands a renamed current preset to the owner (presetLoadedCallback) and follows it. */
    void notifyCurrentPresetChanged();

    /** The entry the delete, move and reveal buttons act on (selected row, else the current
        preset), or -1. */
    int selectedPresetEntryIndex() const;

    /** The delete button: asks "Delete Preset" and then deletes the selected preset. */
    void deleteSelectedPreset();
    /** Deletes file after checking it again; its favourite is dropped. */
    juce::Result deletePresetFile (const juce::File& file);

    /** The "Move To..." menu for the selected preset, shown on the assign-category button. */
    void showAssignCategoryMenu();
    /** The "Move To..." menu's items (ids from 2000 on, one per move target); empty when the
        selected preset cannot be moved or there is nowhere to move it. */
    juce::PopupMenu buildMoveToMenu();
    const juce::Array<PresetLocation>& getMoveTargets() const noexcept { return moveTargets; }
    /** Moves file to the move target the menu's result names (0 does nothing). */
    juce::Result movePreset (const juce::File& file, int menuResult);

    /** Opens the folder that holds the selected preset in the desktop's file manager. */
    void showSelectedPresetInFolder();

    /** The header row of the preset list (browser coordinates). */
    juce::Rectangle<int> getPresetHeaderBounds() const;
    /** The border (0 NAME|RATING, 1 RATING|TAGS, 2 TAGS|AUTHOR) whose grip is at position in the
        header row, or -1. */
    int headerBorderAt (juce::Point<int> position) const;

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

    //==============================================================================
    // Banks and categories (PresetBrowserLocations.cpp). Message thread.

    /** The add buttons: a name field over the column title; Return, focus loss or a click
        elsewhere creates the folder, Escape or a toolbar action drops the name. */
    void beginNewBank();
    void beginNewCategory();
    /** Finishes a pending new bank or category name; nothing when none is pending. */
    void commitLocationEdit (bool apply);
    /** 0 none, 1 new bank, 2 new category. */
    int getLocationEditMode() const noexcept { return locationEditMode; }
    /** Creates location's folder inside the library (reloading when asked). */
    juce::Result createLocation (const PresetLocation& location, bool failIfExists, bool reload);

    /** The remove buttons: one confirmation for an empty folder, two for one with contents. */
    void removeSelectedBank();
    void removeSelectedCategory();
    void confirmDeletePresetLocation (const PresetLocation& location, const juce::String& kind, const juce::String& name, bool skipEmptyCheck);
    /** Deletes a folder the last scan found (never one built from a name) with everything in it,
        not following links; favourites of its presets and a current preset inside go with it. */
    juce::Result deletePresetLocation (const PresetLocation& location, const juce::String& kind);

private:
    // Scanner thread and hand-over (PresetBrowserScanner.cpp).
    void run() override;
    void handleAsyncUpdate() override;
    void stopScanner();
    /** Moves banks left only in a backup folder back, reports the ones it cannot. */
    void restoreLeftBackups();
    juce::String rootSignature() const;
    juce::Array<FileStamp> makeStamps (const juce::Array<juce::File>& presetFiles, const juce::Array<juce::File>& folders) const;
    /** Appends a batch to the hand-over area and triggers the update. */
    void postPresetBatch (juce::Array<PresetEntry>& batch, bool finished, int scanGeneration);
    void updateFavouriteFlags();

    // Lists (PresetBrowserLists.cpp).
    bool passesBankFilter (const PresetEntry& entry) const;
    void selectListRows();
    const PresetEntry& entryAt (int index) const;

    // Store helpers (PresetBrowserStore.cpp).
    bool liesInLibrary (const juce::File& file) const;

    // Preset archives (PresetBrowserArchiveExport.cpp, PresetBrowserArchiveImport.cpp).
    juce::Array<juce::File> presetsToExport() const;
    juce::File archiveFolderOfBank (const juce::String& bank) const;
    void offerExportedArchive (const juce::File& temporaryArchive);
    struct TemporaryArchive;
    void saveExportedArchive (const juce::File& chosen, const std::shared_ptr<TemporaryArchive>& temporaryArchive);
    juce::Result installExportedArchive (const juce::File& temporaryArchive, const juce::File& target, bool replaceExisting, bool& targetExists);
    juce::File findImportRoot() const;
    void startArchiveImport (const juce::File& archive, const juce::File& importRoot);
    juce::Result installImportedBank (const juce::File& staging, const ImportPlan& plan, bool existed);

    ProductInfo productInfo;

    // Library roots and favourites.
    juce::Array<PresetRoot> roots;
    juce::String presetRootPath;
    juce::StringArray favourites;
    juce::StringArray favouritesAdded, favouritesRemoved;
    juce::StringArray reportedBackups;

    // The picture.
    juce::Array<PresetEntry> presetEntries;
    juce::Array<FolderEntry> folderEntries;
    bool scanning = false, scanComplete = false, rescanPending = false, hasCompleteScan = false;
    juce::String lastSignature;
    juce::Array<FileStamp> lastStamps;
    int generation = 0;

    // Scanner inputs: written on the message thread only while the scanner is stopped.
    juce::StringArray scanFavourites;
    juce::Array<FileStamp> previousStamps;
    bool reuseStamps = false;
    juce::String runningSignature;
    int scanGeneration = 0;

    // Hand-over area, guarded by scanLock.
    juce::CriticalSection scanLock;
    juce::Array<PresetEntry> incomingPresets;
    juce::Array<FolderEntry> incomingFolders;
    juce::Array<FileStamp> incomingStamps;
    bool incomingReset = false, incomingUnchanged = false, incomingFinished = false;
    int incomingNamesLeftOut = 0;
    /** Message thread: the count of the last full scan. */
    int unlistableNames = 0;
    /** What became of a favourites file that could not be read, for the status text; empty while
        none was met. */
    juce::String favouritesNotice;
    int postedGeneration = 0;

    // Selections and derived rows.
    juce::String selectedBank, selectedCategory, searchText;
    juce::String currentPresetFile, currentPresetName;
    int sortColumn = nameColumn;
    bool sortAscending = true;
    juce::Array<FilterRow> bankRows, categoryRows;
    juce::Array<int> visiblePresets;
    int selectedPresetRow = -1;

    /** Shows the status text with the library's count, or with its left-out names beside it. */
    void updateStatusLine();

    /** Set by setStatusText; the library's count and left-out names, set by refreshLists. */
    juce::String statusText, libraryStatus;
    juce::TextEditor* searchField = nullptr;
    BankModel bankModel { *this };
    CategoryModel categoryModel { *this };
    PresetModel presetModel { *this };
    juce::ListBox bankList { {}, &bankModel }, categoryList { {}, &categoryModel }, presetList { {}, &presetModel };

    // Preset archives: the one file dialog the browser keeps open.
    std::unique_ptr<DesktopFileDialog> archiveChooser;

    //==============================================================================
    //==============================================================================
    // The browser window.
    void buildChildren();
    void paintPresetHeader (juce::Graphics& g);
    void timerCallback() override;

    juce::ComponentAnimator animator;
    PresetBrowserPalette palette = PresetBrowserPalette::forScheme (false);
    bool darkMode = false;
    int preferredPanelWidth = 760, preferredPanelHeight = 330;
    juce::Rectangle<int> panelBounds;
    std::array<int, 4> columnWidths { 235, 76, 181, 142 };

    //==============================================================================
    // Rows, favourites and rating.
    /** Makes visible row current, selects it and has the owner load it. */
    void loadPresetRow (int row);
    /** Sets the loading flag around presetLoadedCallback (a copy of it); false when the browser
        went away. When the owner's preset is not the chosen one afterwards (the owner refused
        it), the browser takes the owner's preset again and remembers the refused one, so that a
        following step in stepDirection (+1 or -1; 0 for no step) goes on past it. */
    bool callPresetLoaded (int stepDirection = 0);
    /** The start of a rating gesture on row (press or drag): pending edits ended, the entry made
        current and selected. False when the row is gone or cannot be edited. */
    bool prepareRatingGesture (int row);
    /** A press at x on row's dots: sets that rating, or clears it when it is the current one or
        lies left of the dots. False when nothing changed. */
    bool toggleRating (int row, float x);
    void finishRatingGesture();
    int entryIndexOfRow (int row) const;
    void placeCellEditor (int row, int kind);

    int inlineEditKind = -1, inlineEditIndex = -1;
    int ratingEditRow = -1;
    bool ratingChanged = false;

    //==============================================================================
    // The preset box and navigation.
    /** Makes path current (an absolute path as a file, anything else as a name only). */
    void takeCurrentPresetPath (const juce::String& path);
    /** Selects the current preset's row and refreshes the box's text. */
    void showCurrentPreset();

    juce::Component::SafePointer<ComboboxSubmenu> boundBox;
    std::function<juce::String()> currentPresetGetter;
    std::function<void()> presetLoadedCallback;
    juce::String lastSeenPath;
    bool loadingPreset = false;
    juce::Array<int> pendingSteps;
    /** The last preset the owner refused: the file chosen, the current preset it left (the
        owner's), and the step that chose it (0 for none). */
    struct RefusedStep
    {
        juce::String chosen, from;
        int direction = 0;
    };
    RefusedStep refusedStep;

    //==============================================================================
    // Editing presets, banks and categories.
    /** What an applied inline cell edit does: renames, or writes the tags or the author. */
    void applyInlineEdit (int entryIndex, int kind, const juce::String& text);
    /** Applies a cell edit and drops a half-typed location name (every toolbar action). */
    void finishPendingEdits();
    juce::Result checkDeletableLocation (const PresetLocation& location) const;

    juce::Array<PresetLocation> moveTargets;
    int locationEditMode = 0;
    int dragBorder = -1, dragStartX = 0, dragStartLeftWidth = 0, dragStartRightWidth = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBrowser)
};
} // namespace torvel

// What the host hears when the user changes what its project saves beyond the parameters, through
// both deliverables on a virtual X display: a Parameter Lock set from the Volume knob's menu by a
// real right tap (XTest) and the keys tells the host once (CLAP: state.mark_dirty on the main
// thread; VST2: a display update at the host's next editor idle, also in the strict host), while
// a state the host restores itself with the editor open (other locks, another pedal order and
// another preset) tells it nothing. The controls show the locks of a state the host restores
// after the window's first look, set and cleared, and a lock the user then sets from a knob's menu
// adds that one lock to the restored ones.
#include "EditorOrganHostFixture.h"
#include "HostChunkAttributes.h"
#include "ScopedDataHome.h"
#include "ScreenPixels.h"
#include "X11ScreenReader.h"
#include "XTestHand.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace hosttest
{
namespace
{
/** A big knob of the panel: its top left corner in the editor, where its lock badge (13 by 13
    pixels) shows 2 pixels in, and its middle. For a knob with room on its left (Volume), the middle
    of the first item ("Lock") of its menu's "Parameter Lock" submenu lies 38 pixels right of and
    63 above the middle: the menu opens up and to the left of the pointer, the submenu to its
    right, its three items ending level with the menu's last. */
struct PanelKnob
{
    const char* parameter;
    int left, top;

    int middleX() const { return left + 53; }
    int middleY() const { return top + 51; }
    int lockItemX() const { return middleX() + 38; }
    int lockItemY() const { return middleY() - 63; }
};

constexpr PanelKnob overdriveKnob { "Overdrive Amount", 125, 285 };
constexpr PanelKnob reverbKnob { "Reverb Amount", 405, 285 };
constexpr PanelKnob volumeKnob { "Volume", 509, 285 };

class StateChangeEditorHostTest : public EditorOrganHostTest
{
protected:
    std::string windowId() const { return std::to_string (editorWindow); }

    std::vector<std::uint32_t> editorPixels() { return screen.pixels (editorWindow, 0, 0, 900, 626); }

    /** What the host heard so far, added up. */
    HostEdits heard()
    {
        told += instance->takeHostEdits();
        return told;
    }

    /** The reports of a changed state the host had: CLAP's dirty marks, VST2's display updates. */
    int stateReports() { return heard().dirtyMarks + heard().displayUpdates; }

    /** Taps the knob with the right button, as a touchpad does, waits until its menu has
        painted, goes with the keys to "Parameter Lock" (the third item) and into its submenu,
        waits until that has painted too, and picks its first item, "Lock", once the pointer on it
        has lit it. */
    bool lockFromItsMenu (const PanelKnob& knob)
    {
        const int lockItemX = knob.lockItemX(), lockItemY = knob.lockItemY();
        // A window manager gives the window the musician works in the keyboard focus; without it
        // JUCE takes its process for one in the background and closes its menus at once.
        if (! play ({ "windowfocus", "--sync", windowId() }))
            return failedStep ("the editor's window does not take the focus");
        const auto closed = editorPixels();
        if (closed.empty() || ! hand.moveTo (editorWindow, knob.middleX(), knob.middleY()))
            return failedStep ("the right tap could not be played");
        hand.tap (3);
        if (! idleUntil ([&] { return differingPixels (editorPixels(), closed) > controlMenuPixels; }))
            return failedStep ("the knob's menu does not show");
        const auto lockItem = [&] { return screen.pixels (editorWindow, lockItemX - 10, lockItemY - 4, 20, 8); };
        const auto beforeSubmenu = lockItem();
        if (! play ({ "key", "--window", windowId(), "--delay", "80", "Down", "Down", "Down", "Right" }))
            return failedStep ("the keys could not be played");
        if (! idleUntil ([&] { return differingPixels (lockItem(), beforeSubmenu) > 40; }))
            return failedStep ("the \"Parameter Lock\" submenu does not show");
        const auto unlit = lockItem();
        if (! hand.moveTo (editorWindow, lockItemX, lockItemY))
            return failedStep ("the pointer could not go to \"Lock\"");
        if (! idleUntil ([&] { return differingPixels (lockItem(), unlit) > 40; }))
            return failedStep ("\"Lock\" does not light under the pointer");
        if (const char* folder = std::getenv ("CANTIFLORA_SNAPSHOT_DIR"); folder != nullptr)
        {
            EXPECT_TRUE (probe.savePng (instance->editorHostWindow(), std::string (folder) + "/state-change-lock-menu-" + formatName (GetParam()) + ".png", true));
        }
        // Return picks the lit item. (A tap could come and go between two of the menu's looks at
        // the pointer, which then never sees the button down.)
        return play ({ "key", "--window", windowId(), "Return" });
    }

    /** Says which step went wrong and, when the test is asked for pictures, keeps what the screen
        showed then; false. */
    bool failedStep (const std::string& what)
    {
        ADD_FAILURE() << what;
        if (const char* folder = std::getenv ("CANTIFLORA_SNAPSHOT_DIR"); folder != nullptr)
            probe.savePng (instance->editorHostWindow(), std::string (folder) + "/state-change-failed-" + formatName (GetParam()) + ".png", true);
        return false;
    }

    /** The area of a knob's lock badge as the editor shows it now. */
    std::vector<std::uint32_t> badgeArea (const PanelKnob& knob) { return screen.pixels (editorWindow, knob.left + 2, knob.top + 2, 13, 13); }

    /** The saved state's locks. */
    std::string savedLocks() { return attribute (instance->saveState(), "ParameterLock"); }

    /** The host restores the state it saved first, with locks as its "ParameterLock". */
    void restoreWithLocks (const std::string& locks)
    {
        const auto restored = withAttribute (savedAtStart, "ParameterLock", locks);
        ASSERT_FALSE (restored.empty());
        instance->loadState (restored);
        ASSERT_EQ (savedLocks(), locks);
    }

    ScopedDataHome dataHome { "state-change" };
    std::vector<std::uint8_t> savedAtStart;
    X11ScreenReader screen;
    XTestHand hand;
    HostEdits told;
};

TEST_P (StateChangeEditorHostTest, ALockFromAKnobsMenuTellsTheHostOnceAndARestoredStateNothing)
{
    ASSERT_TRUE (screen.isValid());
    ASSERT_TRUE (hand.isValid()) << "needs the XTest extension";
    ASSERT_TRUE (instance->prepare (48000.0, 256));
    openEditor();
    ASSERT_TRUE (idleUntil ([&] { return isPainted (editorPixels()); }));

    // The host restores a state of its own with the editor open: other locks, another pedal order
    // and another preset than the editor had.
    auto restored = instance->saveState();
    ASSERT_EQ (attribute (restored, "ParameterLock"), "");
    for (const auto& [name, value] : { std::pair<const char*, const char*> { "ParameterLock", "Reverb Amount" }, { "Module0", "2" }, { "Module2", "0" }, { "Preset", "/nowhere/Elsewhere.qmp" } })
    {
        restored = hosttest::withAttribute (restored, name, value);
        ASSERT_FALSE (restored.empty()) << name;
    }
    // (JUCE's VST2 client answers a chunk it took with 0, so the answer says nothing.)
    instance->loadState (restored);
    ASSERT_EQ (attribute (instance->saveState(), "Module0"), "2");
    ASSERT_EQ (attribute (instance->saveState(), "ParameterLock"), "Reverb Amount");

    // The user locks Volume from its menu: the host hears of it, once. A report of the restore
    // would have reached it before this one.
    ASSERT_TRUE (lockFromItsMenu (volumeKnob));
    // (The editor's first look at the locked list after it opened may take the restored lock in
    // as well, on a busy machine after the restore.)
    const auto locksVolume = [&] {
        const auto locks = "|" + attribute (instance->saveState(), "ParameterLock") + "|";
        return locks.find ("|Volume|") != std::string::npos;
    };
    EXPECT_TRUE (idleUntil (locksVolume)) << attribute (instance->saveState(), "ParameterLock");
    EXPECT_TRUE (idleUntil ([&] { return stateReports() > 0; })) << "the host never heard that its project changed";
    instance->idle (200);
    EXPECT_EQ (stateReports(), 1) << told.dirtyMarks << " dirty marks, " << told.displayUpdates << " display updates";
    if (GetParam() == Format::clap)
    {
        EXPECT_EQ (told.displayUpdates, 0);
    }
    else
    {
        EXPECT_EQ (told.dirtyMarks, 0);
    }
    // A lock is no edit of a parameter.
    EXPECT_EQ (told.edits(), 0);
}

/** What the window shows locked, what the host then restores, and the locks saved once the user
    has locked "Volume" from its menu. */
struct RestoredLocksCase
{
    const char* label;
    std::vector<const PanelKnob*> shownLocked;
    std::string restored;
    std::vector<const PanelKnob*> restoredLocked;
    std::string savedAfterLock;
};

TEST_P (StateChangeEditorHostTest, TheControlsFollowTheLocksOfARestoredStateAndALockFromAMenuKeepsThem)
{
    ASSERT_TRUE (screen.isValid());
    ASSERT_TRUE (hand.isValid()) << "needs the XTest extension";
    const RestoredLocksCase cases[] = {
        // The restored lock stays, and the one the window showed before goes.
        { "a restored lock is kept", { &overdriveKnob }, "Reverb Amount", { &reverbKnob }, "Reverb Amount|Volume" },
        // A lock the restored state has not does not come back.
        { "a lock the restore clears stays cleared", { &reverbKnob }, "", {}, "Volume" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        freshInstance();
        ASSERT_TRUE (instance->prepare (48000.0, 256));
        savedAtStart = instance->saveState();
        ASSERT_EQ (attribute (savedAtStart, "ParameterLock"), "");
        openEditor();
        ASSERT_TRUE (idleUntil ([&] { return isPainted (editorPixels()); }));
        std::map<const PanelKnob*, std::vector<std::uint32_t>> unlocked;
        for (const auto* knob : { &overdriveKnob, &reverbKnob, &volumeKnob })
            unlocked[knob] = badgeArea (*knob);
        const auto shows = [&] (const std::vector<const PanelKnob*>& locked) {
            return std::all_of (unlocked.begin(), unlocked.end(), [&] (const auto& entry) {
                const bool isLocked = std::find (locked.begin(), locked.end(), entry.first) != locked.end();
                return (differingPixels (badgeArea (*entry.first), entry.second) > 20) == isLocked;
            });
        };

        // The window takes its first look at the locks of a state the host restored.
        std::string shownLocks;
        for (const auto* knob : c.shownLocked)
            shownLocks += (shownLocks.empty() ? "" : "|") + std::string (knob->parameter);
        restoreWithLocks (shownLocks);
        ASSERT_TRUE (idleUntil ([&] { return shows (c.shownLocked); })) << "the window does not show the locks " << shownLocks;

        // Later the host restores another state (a host preset, a compare): the controls follow.
        restoreWithLocks (c.restored);
        EXPECT_TRUE (idleUntil ([&] { return shows (c.restoredLocked); })) << "the controls do not show the restored locks \"" << c.restored << "\"";

        // The user locks "Volume" from its own menu.
        ASSERT_TRUE (lockFromItsMenu (volumeKnob));
        EXPECT_TRUE (idleUntil ([&] { return savedLocks() == c.savedAfterLock; })) << savedLocks();
        EXPECT_EQ (savedLocks(), c.savedAfterLock);
        instance->closeEditorWindow();
        EXPECT_EQ (instance->hostContractBreaches(), "");
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, StateChangeEditorHostTest, testing::ValuesIn (editorFormats()), formatLabel);
} // namespace
} // namespace hosttest

// The options menu behind the top bar's Options button: the standalone device settings, the
// oversampling factor, the sound-mode toggles, the state clipboard, the desktop options, the skin,
// the window size, the maker's web page and the about panel. Rebuilt before every showing, so its
// ticks are read from the processor and the settings stores at that moment; every option it
// changes is saved at once.
#include "CantifloraPluginWindow.h"
#include "SavedStateWatch.h"

#include "../controls/DesktopServices.h"
#include "../core/CantifloraProcessor.h"
#include "../core/ScrambledText.h"
#include "../standalone/StandaloneAccess.h"
#include "CantifloraEditor.h"
#include "CantifloraWindowHalf.h"
#include "OpenGLAvailability.h"

#include <functional>
#include <utility>

namespace
{
// Fills a popup menu whose choices run later, after the showing call has returned, so each action
// that touches the window is wrapped by onWindow. Most toggles flip the value the processor holds
// at the click, not the one the tick was drawn from. Changes are kept along two paths: sound
// options, MIDI channel and window size go through the processor's saveGlobalOptions, while
// desktop options load productInfo's settings, set one key and save them again. Oversampling takes
// neither path, because it is a parameter and changes through a host gesture.
constexpr torvel::ScrambledText audioSettingsText ("Audio/MIDI Settings...");
constexpr torvel::ScrambledText midiChannelText ("MIDI Input Channel");
constexpr torvel::ScrambledText clipboardText ("Settings Clipboard");
constexpr torvel::ScrambledText copyStateText ("Copy Settings");
constexpr torvel::ScrambledText pasteStateText ("Paste Settings");
constexpr torvel::ScrambledText notificationsText ("Show Notifications");
constexpr torvel::ScrambledText leftHandedText ("Left-Handed Mouse");
constexpr torvel::ScrambledText accelerationText ("GUI Acceleration (OpenGL)");
constexpr torvel::ScrambledText windowSizeText ("Window Size");
constexpr torvel::ScrambledText smallSizeText ("Small (75%)");
constexpr torvel::ScrambledText normalSizeText ("Normal (100%)");
constexpr torvel::ScrambledText largeSizeText ("Large (125%)");
constexpr torvel::ScrambledText webLinkText ("Visit the Website");
constexpr torvel::ScrambledText webAddress ("https://www.example.com/cantiflora");
constexpr torvel::ScrambledText aboutText ("About...");
// These three texts are the keys the desktop options are stored under, not labels. Changing one
// makes the option fall back to its default for everyone who has already saved a choice.
constexpr torvel::ScrambledText notificationsKey ("QM-pn1");
constexpr torvel::ScrambledText leftHandedKey ("QM-LHMouse");
constexpr torvel::ScrambledText accelerationKey ("QM-AccelerateGUI");

// Must equal the number of entries in the factors array of addSoundItems, which is indexed up to
// this count.
constexpr int numOversamplingChoices = 5;
} // namespace

void CantifloraPluginWindow::showMoreMenu()
{
    initMorePopupMenu();
    moreMenu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&optionsButton));
}

void CantifloraPluginWindow::initMorePopupMenu()
{
    // The menu is a member that outlives each showing; without clearing it, every opening would
    // append a second set of items.
    moreMenu.clear();
    moreMenu.setLookAndFeel (&editor.getWindowHalf().lookAndFeel);
    if (torvel::isStandaloneApplication())
        addStandaloneItems();
    addSoundItems();
    addStateItems();
    addDesktopItems();
    addSkinMenu();
    addWindowSizeItems();
    addLinkItems();
}

namespace
{
/** An item action that does nothing once the window is gone. */
std::function<void()> onWindow (CantifloraPluginWindow& window, std::function<void (CantifloraPluginWindow&)> action)
{
    // The safe pointer turns null when the window is deleted, so a choice that arrives after the
    // editor has closed is dropped. The action is moved into the lambda and receives the live
    // window as its argument, so it needs no pointer of its own.
    return [safe = juce::Component::SafePointer<CantifloraPluginWindow> (&window), action = std::move (action)] {
        if (safe != nullptr)
            action (*safe);
    };
}
} // namespace

void CantifloraPluginWindow::addStandaloneItems()
{
    moreMenu.addItem (audioSettingsText.text(), true, false, [] { torvel::showStandaloneAudioSettings(); });

    juce::PopupMenu channels;
    const int current = processor.midiChannel;
    // The loop value is also the stored channel: -1 gives "All", 1 to 16 give their own number,
    // and 0 is never offered, its turn only placing the separator between "All" and 1.
    for (int channel = -1; channel <= 16; ++channel)
    {
        if (channel == 0)
        {
            channels.addSeparator();
            continue;
        }
        channels.addItem (channel < 0 ? juce::String ("All") : juce::String (channel), true, current == channel, onWindow (*this, [channel] (CantifloraPluginWindow& window) {
                              window.processor.midiChannel = channel;
                              window.processor.saveGlobalOptions();
                          }));
    }
    moreMenu.addSubMenu (midiChannelText.text(), channels);
    moreMenu.addSeparator();
}

void CantifloraPluginWindow::addSoundItems()
{
    juce::PopupMenu oversampling;
    const char* const factors[] = { "Off", "2x", "4x", "8x", "16x" };
    for (int index = 0; index < numOversamplingChoices; ++index)
    {
        // The item's position is the parameter's plain value, so "Off" is 0 and "4x" is 2. The
        // order of the texts must therefore follow the parameter's own order.
        oversampling.addItem (factors[index], true, processor.oversamplerIndex == index, onWindow (*this, [index] (CantifloraPluginWindow& window) {
                                  window.setOversampling (index);
                              }));
        if (index == 0)
            oversampling.addSeparator();
    }
    moreMenu.addSubMenu ("Oversampling", oversampling);
    moreMenu.addSeparator();

    auto& p = processor;
    moreMenu.addItem ("VOX III Original", true, p.voxIIIOriginal, onWindow (*this, [] (CantifloraPluginWindow& window) {
                          window.processor.voxIIIOriginal = ! window.processor.voxIIIOriginal;
                          // Raised after the mode is written, so that code which sees the request
                          // also finds the new mode.
                          window.processor.recomputeRequested.store (true);
                          window.processor.saveGlobalOptions();
                      }));
    moreMenu.addItem ("Keyboard Range Original", true, p.keyRangeOriginal, onWindow (*this, [] (CantifloraPluginWindow& window) {
                          window.processor.keyRangeOriginal = ! window.processor.keyRangeOriginal;
                          // Changing the range also requests that all notes be ended; the request
                          // follows the change, as with the mode above.
                          window.processor.allNotesOffRequested.store (true);
                          window.processor.saveGlobalOptions();
                      }));
    moreMenu.addItem ("Reverb Right Only", true, p.reverbOriginal.load(), onWindow (*this, [] (CantifloraPluginWindow& window) {
                          // Load and store are two separate steps, which is enough as long as only
                          // the message thread writes this flag.
                          window.processor.reverbOriginal.store (! window.processor.reverbOriginal.load());
                          window.processor.saveGlobalOptions();
                      }));
    moreMenu.addItem ("Case Sound", true, p.caseSound, onWindow (*this, [] (CantifloraPluginWindow& window) {
                          window.processor.caseSound = ! window.processor.caseSound;
                          window.processor.saveGlobalOptions();
                      }));
    moreMenu.addSeparator();
}

void CantifloraPluginWindow::addStateItems()
{
    juce::PopupMenu clipboard;
    clipboard.addItem (copyStateText.text(), true, false, onWindow (*this, [] (CantifloraPluginWindow& window) { window.processor.copyStateToClipboard(); }));
    clipboard.addItem (pasteStateText.text(), true, false, onWindow (*this, [] (CantifloraPluginWindow& window) {
                           // Must be created before the paste and live until the handler ends, so
                           // that the whole change falls within its lifetime.
                           const SavedStateWatch watch (window.processor);
                           window.processor.pasteStateFromClipboard();
                       }));
    moreMenu.addSubMenu (clipboardText.text(), clipboard);
    moreMenu.addSeparator();
}

void CantifloraPluginWindow::addDesktopItems()
{
    // Loaded once for both stored options read below, the notifications tick and the acceleration
    // tick.
    productInfo.loadGlobalSettings (true);
    const bool notificationsShown = productInfo.getGlobalBool (notificationsKey.text(), true);
    moreMenu.addItem (notificationsText.text(), true, notificationsShown, onWindow (*this, [notificationsShown] (CantifloraPluginWindow& window) {
                          window.productInfo.loadGlobalSettings (true);
                          // Writes the opposite of the tick the menu showed, not of what the store
                          // holds at the click: an item shown ticked always writes 0. The load
                          // before it lets the save carry the other keys' present values.
                          window.productInfo.setGlobalInt (notificationsKey.text(), notificationsShown ? 0 : 1, false);
                          window.productInfo.saveGlobalSettings();
                      }));
    moreMenu.addItem (leftHandedText.text(), true, processor.leftHandedMouse, onWindow (*this, [] (CantifloraPluginWindow& window) {
                          window.setLeftHandedMouse (! window.processor.leftHandedMouse);
                      }));
    moreMenu.addSeparator();

    // The stored choice replaces the processor's flag here, so the tick and the flip in the item's
    // action start from the same value. With nothing stored, the option is off.
    processor.accelerateGui = productInfo.getGlobalBool (accelerationKey.text(), false);
    moreMenu.addItem (accelerationText.text(), true, processor.accelerateGui, onWindow (*this, [] (CantifloraPluginWindow& window) {
                          window.setAcceleratedGui (! window.processor.accelerateGui);
                      }));
}

void CantifloraPluginWindow::addWindowSizeItems()
{
    const double scale = processor.windowScale;
    // The ranges do not overlap, so at most one size is ticked, even for a scale that is none of
    // the three choices: 0.8 ticks Small, 0.995 Normal and 1.5 Large. Below 0.5 or above 2.0
    // nothing is ticked.
    const bool ticks[] = { scale >= 0.5 && scale < 0.99, scale >= 0.99 && scale <= 1.01, scale > 1.01 && scale <= 2.0 };
    const double scales[] = { smallScale, 1.0, largeScale };
    const juce::String texts[] = { smallSizeText.text(), normalSizeText.text(), largeSizeText.text() };

    juce::PopupMenu sizes;
    // Ticks, scales and texts are matched by position, so a new size needs an entry in all three
    // arrays.
    for (size_t i = 0; i < std::size (scales); ++i)
        sizes.addItem (texts[i], true, ticks[i], onWindow (*this, [newScale = scales[i]] (CantifloraPluginWindow& window) {
                           window.setWindowScale (newScale);
                       }));
    moreMenu.addSubMenu (windowSizeText.text(), sizes);
    moreMenu.addSeparator();
}

void CantifloraPluginWindow::addLinkItems()
{
    // Uses nothing of the window, so it needs no onWindow guard.
    moreMenu.addItem (webLinkText.text(), true, false, [] { torvel::DesktopServices::current().openWebPage (webAddress.text()); });
    moreMenu.addItem (aboutText.text(), true, false, onWindow (*this, [] (CantifloraPluginWindow& window) { window.aboutWindow.showAbout (1); }));
}

void CantifloraPluginWindow::setOversampling (int index)
{
    // Sent even when the factor is the current one: the host sees one complete edit either way.
    auto& parameter = *processor.params.oversampling;
    parameter.beginChangeGesture();
    // The host is given values from 0 to 1, so the plain index is converted through the
    // parameter's own range first.
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (static_cast<float> (index)));
    parameter.endChangeGesture();
}

void CantifloraPluginWindow::setWindowScale (double scale)
{
    // Stored before the resize, because setSize calls the editor's resized() before it returns and
    // code run there may read the scale. The new size is computed from the fixed design size, not
    // the current one, so repeated changes do not add up rounding errors.
    processor.windowScale = scale;
    editor.setSize (CantifloraEditor::scaledLength (windowWidth, scale), CantifloraEditor::scaledLength (windowHeight, scale));
    processor.saveGlobalOptions();
}

void CantifloraPluginWindow::setLeftHandedMouse (bool isLeftHanded)
{
    productInfo.loadGlobalSettings (true);
    processor.leftHandedMouse = isLeftHanded;
    productInfo.setGlobalInt (leftHandedKey.text(), isLeftHanded ? 1 : 0, false);
    productInfo.saveGlobalSettings();
    // The controls keep their own copy of the setting, so those already on screen are updated here
    // as well.
    for (auto* knob : knobs)
        knob->setLeftHandedMouse (isLeftHanded);
    for (auto* button : buttons)
        button->leftHandedMouse = isLeftHanded;
}

void CantifloraPluginWindow::setAcceleratedGui (bool isAccelerated)
{
    processor.accelerateGui = isAccelerated;
    productInfo.loadGlobalSettings (true);
    productInfo.setGlobalInt (accelerationKey.text(), isAccelerated ? 1 : 0, false);
    productInfo.saveGlobalSettings();

    // A display without OpenGL, or whose OpenGL is drawn in software, keeps the option for a
    // machine that draws it in hardware, and paints with the framework's renderer.
    openGLContext.detach();
    // The hardware check runs only when the option is on; otherwise the context simply stays
    // detached.
    if (isAccelerated && OpenGLAvailability::canPaintInHardware())
    {
        // The renderer and multisampling have to be set while the context is detached, since JUCE
        // does not accept them afterwards. That is why attaching comes last and the detach above
        // runs even when the option is being switched on.
        openGLContext.setRenderer (this);
        openGLContext.setMultisamplingEnabled (true);
        openGLContext.attachTo (*this);
    }
}

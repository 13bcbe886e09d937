#pragma once

#include "ControlCommandState.h"
#include "KnobVectorStyle.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>
#include <optional>

namespace torvel
{
/** The rotary control of every window: a juce::Slider over the normalised range 0 .. 1 of one
    processor parameter that shows the frame of a film strip (129 frames stacked vertically in the
    skin images) chosen by the value, or, in vector mode, a knob drawn from a KnobVectorStyle.

    The knob never writes its parameter on a drag, click or wheel move: the owning window is its
    juce::Slider::Listener and writes the parameter from the listener callbacks (drag start and end
    become the change gesture), and polls the parameter back with updateFromParameter. Only the
    edit bubble (a Shift-click or "Edit Value") writes the parameter itself, inside a gesture.

    The value shows in one of five popup styles (setPopupStyle): a label under the knob (0), the
    framework's bubble with an arrow (1), a rounded bubble at the popup offset (2, the product's),
    none with the knob disabled (3) or none (4). A bound knob carries the lock badge (a padlock over
    its top left corner, a sibling in the parent) and the context menu of "Edit Value", "MIDI Learn"
    and "Parameter Lock", whose commands reach the window as action messages (ControlMessage).

    Mouse buttons and modifiers are the event's (ClickModifiers); leftHandedMouse swaps the
    buttons. The skin images are imageScale times the size at which the knob is laid out. Bind the
    knob (setup) after adding it to its parent. Message thread. */
class TorvelKnob : public juce::Slider, public juce::ActionBroadcaster, public juce::Label::Listener, public juce::MultiTimer
{
public:
    using VectorStyle = KnobVectorStyle;

    /** The framework's bubble with an arrow, pointing at the knob (popup style 1). */
    class PopupDisplayComponent;
    /** The rounded value bubble at the popup offset (popup style 2). */
    class TorvelBubbleKnob;
    /** The rounded bubble with a text editor for typing a value. */
    class TorvelBubbleEditValueKnob;

    /** Popup styles (popupStyle). */
    enum PopupStyle
    {
        labelPopup = 0,
        popupDisplayStyle = 1,
        bubblePopup = 2,
        disabledPopup = 3,
        noPopup = 4
    };

    /** Drawing modes (drawMode). */
    enum DrawMode
    {
        filmStripMode = 0,
        vectorMode = 1
    };

    explicit TorvelKnob (const juce::String& name = {});
    ~TorvelKnob() override;

    // Binding and geometry (TorvelKnob.cpp) -----------------------------------------------------

    /** Binds parameterToUse (null for none), shows frameCountToUse frames of the vertical strip
        image and places the knob at x, y; sliderStyle is a juce::Slider::SliderStyle (the windows
        pass RotaryHorizontalVerticalDrag). */
    void setup (juce::RangedAudioParameter* parameterToUse, const juce::Image& image, int frameCountToUse, int x, int y, int sliderStyle);
    /** The parameter, the range 0 .. 1 (stepped for a discrete parameter), the value, the reset
        value and the lock, edit and menu features (off for popup style 3). */
    void bindParameter (juce::RangedAudioParameter* parameterToUse, int sliderStyle);
    /** Stores the parameter and takes its name (50 characters at most) as idleText. */
    void setParameter (juce::RangedAudioParameter* parameterToUse);
    /** The slider listener (the window) and the receiver of the action messages; either may be
        null. */
    void addListeners (juce::Slider::Listener* sliderListener, juce::ActionListener* actionListener);
    /** Image pixels per layout pixel, clamped to 1 .. 3; resizes and re-places the badge. */
    void setImageScale (int scale);
    /** juce::Slider::setRange, remembering the range's length. */
    void setRange (double minimum, double maximum, double interval);
    /** The parameter's value into the slider without notification; nothing while the mouse is
        down on the knob. Polled by the windows. */
    void updateFromParameter();
    /** juce::Slider::setValue with notification, and the label text. */
    void setValueAndUpdateText (juce::NotificationType notification, double value);

    /** "na" without a parameter, else the parameter's text (4 characters), after its name and ": "
        with nameInValueText. */
    juce::String getTextFromValue (double value) override;
    /** The parameter's normalised value for a typed text, 0 without a parameter. */
    double getValueForText (const juce::String& text);
    /** The parameter's normalised value for a typed text (torvel::typedValueOf); none for a text
        that stands for none of its values, and without a parameter. */
    std::optional<double> typedValue (const juce::String& text) const;
    double getValueFromText (const juce::String& text) override;

    /** The frame the film strip shows for the value now. */
    int getCurrentFrame();
    /** 1 / (steps - 1) for a discrete parameter of more than one step, else 0. */
    double getStepSize() const;
    /** Steps the value to the next or previous frame, wrapping, without notification. */
    void nextFrame();
    void previousFrame();
    /** Another film strip (frames side by side with horizontal, else stacked). */
    void setFilmStrip (const juce::Image& image, int frameCountToUse, bool horizontal);
    /** Back to film-strip drawing. */
    void useFilmStrip (bool resize);
    /** Frame size from the strip (or the vector size) without resizing. */
    void refreshFrameGeometry();
    /** With follow, the drawn frame is the source's value rounded instead of the knob's value. */
    void setFrameSource (bool follow, const std::atomic<float>* source);
    /** Places the knob at x, y sized to its frame (and the label, popup style 0). */
    void placeAt (int x, int y, int extraWidth, int labelXToUse, int labelExtraHeightToUse);
    /** Resizes to the frame, keeping the position; nothing for a knob without size or parent. */
    void resizeToFrame();
    /** The value's proportion 0 .. 1 that the drawing shows. */
    float getDrawProportion();
    /** Where the knob is drawn inside the component. */
    juce::Rectangle<float> getKnobArea() const;

    /** Draws the knob (film strip or vector) into area; true when something was drawn.
        Subclasses may draw their own. */
    virtual bool drawKnob (juce::Graphics& g, juce::Rectangle<float> area, float proportion);

    void setPopupOffset (int dx, int dy);
    void setPopupParentMode (int mode) { menuOnGrandparent = mode; }
    void setPopupPlacement (int placement) { popupPlacement = placement; }
    void setPopupOpacity (float opacity) { popupOpacity = opacity; }
    void setLeftHandedMouse (bool isLeftHanded) { leftHandedMouse = isLeftHanded; }
    void setEditValueEnabled (bool enabled) { editValueEnabled = enabled; }
    void setContextMenuEnabled (bool enabled) { contextMenuEnabled = enabled; }
    void setEditBubbleWidth (int width) { editBubbleWidth = width; }
    void setEditWidth (int width) { editWidth = width; }
    void setNameInValueText (bool shouldShowName) { nameInValueText = shouldShowName; }
    void setBubbleOnHover (bool shouldShow) { bubbleOnHover = shouldShow; }
    void setBubbleHidden (bool shouldHide) { bubbleHidden = shouldHide; }
    /** The label's font; the drawn value texts use its bold version. */
    void setFont (const juce::Font& font);
    /** valueFont := the look-and-feel's typeface for the bold labelFont, bold. */
    void updateFonts();

    // Mouse (TorvelKnobMouse.cpp) ---------------------------------------------------------------

    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    /** Ends a drag that lost the mouse as its release would (the listeners hear the drag end),
        and passes the rest of that drag by: its moves change nothing and its release, should it
        come after all, ends nothing more. */
    void abandonDrag();
    /** The event's buttons and modifiers with the left-handed swap applied. */
    juce::ModifierKeys getEffectiveModifiers (const juce::MouseEvent& event) const;
    /** A click with these modifiers opens the context menu. */
    bool isMenuClick (juce::ModifierKeys mods) const;

    void visibilityChanged() override;
    void lookAndFeelChanged() override;
    void paint (juce::Graphics& g) override;

    // Popups and the value label (TorvelKnobPopups.cpp, TorvelKnobLabel.cpp) --------------------

    /** Stores the style; 0 attaches the label, 1 and 2 take popupParent for the popups, 3 disables
        the knob, 4 shows nothing. */
    void setPopupStyle (int style, juce::Component* parentForPopups);
    /** Fades the edit bubble out after 100 ms (not while editing in place). */
    void dismissBubble();
    void showValueBubble (bool fast);
    void hideValueBubble();
    void showPopupDisplay();
    /** Opens the edit bubble with the parameter's text selected (or edits in place). */
    void showEditBubble();
    /** Closes the edit bubble after delayMs, or at once with now. */
    void closeEditBubble (int delayMs, bool now);
    /** Deletes the value bubble and the edit bubble. */
    void deleteBubbles();
    /** The popups, created on first use. */
    PopupDisplayComponent& getPopupDisplay();
    TorvelBubbleKnob& getValueBubble();
    TorvelBubbleEditValueKnob& getEditBubble();

    void attachLabel();
    void placeLabel();
    void setIdleText (const juce::String& text);
    void setShowNameWhenIdle (bool shouldShow);
    void showValueText();
    void showIdleText();
    void setLabelEditable (bool editOnDoubleClick);
    void setLabelColour (juce::Colour colour);
    void setLabelGlow (juce::Colour colour, float radius);

    void labelTextChanged (juce::Label* label) override;
    void editorShown (juce::Label* label, juce::TextEditor& editor) override;
    void editorHidden (juce::Label* label, juce::TextEditor& editor) override;
    void timerCallback (int timerId) override;

    // Context menu, lock and learn (TorvelKnobMenu.cpp) -----------------------------------------

    /** Rebuilds controlMenu: "Edit Value", "MIDI Learn", "Parameter Lock" as the features allow. */
    void rebuildMenu();
    /** Rebuilds and shows the menu at the point of press, the press that asks for it. */
    void showMenu (const juce::MouseEvent& press);
    /** Acts on a menu item id (ControlMenuId) and sends its message. */
    void popupMenuCallback (int result);
    void setLockEnabled (bool enabled);
    void setLocked (bool shouldBeLocked);
    /** The window's back channel: the controller bound to the parameter, -1 for none. */
    void setLearnedCC (int controller);
    void setLearnAllowed (bool allowed);
    /** The badge becomes a hidden child of the parent (of the knob without one) at its corner. */
    void attachLockBadge();
    void setLockBadgePosition (int x, int y);
    void refreshLockBadge();
    /** The knob, or its parent's parent with menuOnGrandparent. */
    juce::Component* getMenuTarget();
    void setMenuAndLabelLookAndFeel (juce::LookAndFeel* newLookAndFeel);

    // Vector mode (TorvelKnobVector.cpp) ---------------------------------------------------------

    /** The default style in accent colour for the value arc, pointer and centre dot. */
    static VectorStyle makeVectorStyle (juce::Colour accent);
    /** Binds the parameter and draws the knob as vector graphics, size pixels across (at least
        16; the style's own size when 0 or less), at x, y. */
    void setupVector (juce::RangedAudioParameter* parameterToUse, int x, int y, int size, int sliderStyle, VectorStyle style);
    void setVectorStyle (VectorStyle style, bool resize);
    /** Ignored for a size of 0 or less; at least 16. */
    void setVectorSize (int size, bool resize);
    bool isVectorMode() const noexcept { return drawMode == vectorMode; }
    /** The value can be typed inside the knob: edit feature, parameter, popup style 4, vector mode
        and a value text. */
    bool canEditInPlace() const;
    /** Where the value label edits in place, in the knob's coordinates. */
    juce::Rectangle<int> getInPlaceEditorBounds() const;
    void showInPlaceEditor();
    /** The style as drawn now: accent and pointer brightened while hovered or dragged. */
    VectorStyle getDrawnVectorStyle() const;
    void drawVectorKnob (juce::Graphics& g, const VectorStyle& style, bool enabled, juce::Rectangle<float> area, float proportion);
    void drawVectorValueText (juce::Graphics& g, const VectorStyle& style, juce::Rectangle<float> area);

    // State --------------------------------------------------------------------------------------

    /** Fractional steps of smooth wheel input carried between events (stepped parameters). */
    double wheelRemainder = 0.0;
    /** Image pixels per layout pixel, 1 .. 3. */
    int imageScale = 1;
    /** Non-zero: the context menu is attached to the parent's parent. */
    int menuOnGrandparent = 0;
    bool usePopupParent = true;
    /** From mouseDown to mouseUp; shields a drag from the poll. */
    bool mouseIsDown = false;
    /** From abandonDrag to the next press: the rest of the drag is passed by. */
    bool dragAbandoned = false;
    /** "Edit Value" and the Shift-click edit bubble. */
    bool editValueEnabled = false;
    /** Width of the edit bubble; 0 or less: automatic. */
    int editBubbleWidth = -1;
    /** The lock and learn state that the window reads and writes. */
    ControlCommandState commands;
    /** The 13 by 13 padlock over a locked knob. */
    juce::ImageComponent lockBadge;
    /** The 64 by 64 padlock the badge draws scaled down. */
    juce::Image lockImage;
    /** A right click opens the menu even without edit, learn and lock features. */
    bool contextMenuEnabled = false;
    std::unique_ptr<juce::GlowEffect> labelGlow;
    bool nameInValueText = false;
    bool bubbleOnHover = false;
    /** Size in image pixels of one frame. */
    int frameWidth = 0;
    int frameHeight = 0;
    float drawOffsetX = 0.0f;
    float labelX = 0.0f;
    float labelExtraHeight = 10.0f;
    bool leftHandedMouse = false;
    juce::Image filmStrip;
    int frameCount = 0;
    int lastFrame = 0;
    bool horizontalStrip = true;
    double rangeLength = 1.0;
    /** Width used to centre the label's editor. */
    int editWidth = 70;
    bool showNameWhenIdle = false;
    /** The context menu, rebuilt before each showing. */
    juce::PopupMenu controlMenu;
    /** The parameter's name, 50 characters at most. */
    juce::String idleText;
    /** The value text under the knob (popup style 0) and the in-place editor. */
    juce::Label valueLabel;
    juce::Font labelFont;
    /** Font of the drawn value texts. */
    juce::Font valueFont;
    /** Height last applied to valueFont; -1 for none. */
    float valueFontHeight = -1.0f;
    VectorStyle vectorStyle;
    bool inPlaceEditing = false;
    /** The bound parameter, not owned (it outlives the knob); null for none. */
    juce::RangedAudioParameter* parameter = nullptr;
    int popupStyle = popupDisplayStyle;
    float popupOpacity = 0.95f;
    int popupDistance = 10;
    int popupArrowLength = 15;
    int drawMode = filmStripMode;
    std::unique_ptr<PopupDisplayComponent> popupDisplay;
    std::unique_ptr<TorvelBubbleKnob> valueBubble;
    std::unique_ptr<TorvelBubbleEditValueKnob> editBubble;
    /** The value bubble paints nothing. */
    bool bubbleHidden = false;
    float popupOffsetX = 0.0f;
    float popupOffsetY = 0.0f;
    /** Parent of the popups, not owned; expected to be the knob's parent. */
    juce::Component* popupParent = nullptr;
    /** juce::BubbleComponent placement flags. */
    int popupPlacement = 15;
    bool followFrameSource = false;
    const std::atomic<float>* frameSource = nullptr;

private:
    /** The frame for the value (or the frame source). */
    int chooseFrame();
    /** Frame size for the drawing mode. */
    void computeFrameGeometry();
    /** The label attached for popup style 0, hidden for the others. */
    void attachOrHideLabel();
    /** The framework's drag sensitivity of the linear styles. */
    void setLinearDragSensitivity (int sliderStyle);
    /** The label shows the value text unless it shows the name while idle. */
    void refreshLabelText();
    /** Neither knob nor label is hovered and the label is not being edited. */
    bool isIdle() const;
    /** After a release, the value popup of the knob's style stays a moment before it fades. */
    void letPopupLinger();
    bool isEditBubbleOpen() const;
    /** The stepped wheel; false when the event is done with (no popup update). */
    bool moveBySteps (const juce::MouseWheelDetails& wheel, double step);
    void selectVectorMode (VectorStyle style, int size, bool resize);
    static void menuFinished (int result, TorvelKnob* knob);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TorvelKnob)
};
} // namespace torvel

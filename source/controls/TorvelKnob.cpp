/*
 * Ties a juce::Slider to a parameter normalised to 0 .. 1 and turns its value into a picture.
 * Binding sets the range first and the value second; the frame size is then worked out in image
 * pixels and divided by imageScale to give the component its bounds. When painting, the slider's
 * value, or a followed frame source, picks a frame of the strip or a proportion for the vector
 * drawing. The polled parameter value comes in without notification, so a listener that writes the
 * parameter does not hear its own value back. A change of strip, mode or scale has to recompute
 * the frame size before it resizes.
 */
#include "TorvelKnob.h"

#include "../core/CheckedValueText.h"
#include "LockBadge.h"
#include "TorvelKnobPopups.h"

#include <cmath>

namespace torvel
{
namespace
{
/** Parameter names are read with at most this many characters; value texts with this many. */
constexpr int nameLength = 50;
constexpr int valueTextLength = 4;
/** Height of the value label under the knob (popup style 0), in layout pixels. */
constexpr int labelHeight = 16;
/** Extra height reserved below the frame for the label (popup style 0). */
constexpr float labelStyleExtraHeight = 10.0f;
/** Without a parameter: the interval and the value of the bare slider. */
constexpr double bareInterval = 0.001;
constexpr double bareValue = 0.5;
/** Added before flooring, so that a value a hair below a frame boundary shows that frame. */
constexpr double frameRoundingNudge = 0.000001;
/** Drag sensitivity of the linear styles: half the length, or this for lengths up to
    smallLinearLength. */
constexpr int smallLinearSensitivity = 8;
constexpr int smallLinearLength = 15;

// The lower limit of 1 matters most: imageScale is a divisor throughout the geometry code, in
// integer divisions too.
int clampedScale (int scale)
{
    return juce::jlimit (1, 3, scale);
}
} // namespace

TorvelKnob::TorvelKnob (const juce::String& name)
    : juce::Slider (name)
    , labelFont ("TorvelKnob", 14.0f, juce::Font::plain)
{
    // A juce::PopupMenu is not a component and inherits no look-and-feel from the knob, so it is
    // handed over here and again in lookAndFeelChanged.
    controlMenu.setLookAndFeel (&getLookAndFeel());
    lockImage = LockBadge::decodePadlock();
    updateFonts();
    popupPlacement = 15;
}

// Has to be defined where the three popup classes are complete, since the unique_ptr members
// delete them. They are released in the body, while the knob's other members still exist.
TorvelKnob::~TorvelKnob()
{
    controlMenu.setLookAndFeel (nullptr);
    valueLabel.setLookAndFeel (nullptr);
    editBubble.reset();
    valueBubble.reset();
    popupDisplay.reset();
}

// Reads popupStyle as it stands, for the features, the label and the bounds, so the style should
// be chosen before this call.
void TorvelKnob::setup (juce::RangedAudioParameter* parameterToUse, const juce::Image& image, int frameCountToUse, int x, int y, int sliderStyle)
{
    bindParameter (parameterToUse, sliderStyle);
    drawMode = filmStripMode;
    filmStrip = image;
    frameCount = frameCountToUse;
    lastFrame = juce::jmax (frameCount - 1, 0);
    horizontalStrip = false;
    computeFrameGeometry();
    attachOrHideLabel();
    resizeToFrame();
    repaint();

    // placeAt stores the extra height for popup style 0 alone, so the 0 for the other styles has
    // to be stored here.
    labelExtraHeight = popupStyle == labelPopup ? labelStyleExtraHeight : 0.0f;
    placeAt (x, y, 0, 0, juce::roundToInt (labelExtraHeight));
    // Comes after placeAt because the sensitivity is derived from the component's final width or
    // height.
    setLinearDragSensitivity (sliderStyle);
}

void TorvelKnob::bindParameter (juce::RangedAudioParameter* parameterToUse, int sliderStyle)
{
    // Comes first: getStepSize and the label text below both read the stored parameter.
    setParameter (parameterToUse);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    setSliderStyle (static_cast<juce::Slider::SliderStyle> (sliderStyle));

    commands.lockEnabled = false;
    commands.locked = false;
    lockBadge.setVisible (false);
    editValueEnabled = false;
    contextMenuEnabled = false;

    if (parameter != nullptr)
    {
        // The range precedes the value because juce::Slider limits a new value to its current
        // range and snaps it to the interval. A parameter of 5 steps gives an interval of 0.25; a
        // continuous one gives 0, which means no snapping.
        setRange (0.0, 1.0, getStepSize());
        setValue (static_cast<double> (parameter->getValue()), juce::dontSendNotification);
        refreshLabelText();
        setDoubleClickReturnValue (true, static_cast<double> (parameter->getDefaultValue()), juce::ModifierKeys::altModifier);
        if (popupStyle != disabledPopup)
        {
            commands.lockEnabled = true;
            attachLockBadge();
            visibilityChanged();
            editValueEnabled = true;
            contextMenuEnabled = true;
        }
        // The title is the name that accessibility clients get for the knob.
        setTitle (parameter->getName (nameLength));
    }
    else
    {
        setRange (0.0, 1.0, bareInterval);
        setValue (bareValue, juce::dontSendNotification);
        refreshLabelText();
        setDoubleClickReturnValue (true, bareValue, juce::ModifierKeys::altModifier);
        setTitle ({});
    }

    lockBadge.setVisible (false);
}

void TorvelKnob::setParameter (juce::RangedAudioParameter* parameterToUse)
{
    parameter = parameterToUse;
    idleText = parameter != nullptr ? parameter->getName (nameLength) : juce::String();
    // An idle label shows the old name until it is replaced here; a hovered or edited label is
    // left alone.
    if (showNameWhenIdle && isIdle())
        valueLabel.setText (idleText, juce::dontSendNotification);
}

void TorvelKnob::addListeners (juce::Slider::Listener* sliderListener, juce::ActionListener* actionListener)
{
    if (sliderListener != nullptr)
        addListener (sliderListener);
    if (actionListener != nullptr)
        addActionListener (actionListener);
}

void TorvelKnob::setImageScale (int scale)
{
    imageScale = clampedScale (scale);
    // In vector mode the frame size contains the scale: a style size of 40 at scale 2 gives 80
    // image pixels and still 40 in layout. A strip frame keeps its pixels, so 128 pixels are laid
    // out as 128 at scale 1 and as 64 at scale 2.
    computeFrameGeometry();
    resizeToFrame();
    if (commands.lockEnabled)
        attachLockBadge();
    setLockBadgePosition (2, 2);
}

// Hides juce::Slider's non-virtual setRange instead of overriding it. Call it on a TorvelKnob:
// through a juce::Slider reference, rangeLength would keep its old value and the frame choice
// relies on it.
void TorvelKnob::setRange (double minimum, double maximum, double interval)
{
    juce::Slider::setRange (minimum, maximum, interval);
    rangeLength = maximum - minimum;
}

void TorvelKnob::updateFromParameter()
{
    if (parameter == nullptr || mouseIsDown)
        return;

    const auto value = static_cast<double> (parameter->getValue());
    const auto current = getValue();
    // An unchanged value is skipped, so regular polling does not rewrite the label each time.
    if (value != current || std::isnan (value) || std::isnan (current))
    {
        setValue (value, juce::dontSendNotification);
        refreshLabelText();
    }
}

void TorvelKnob::setValueAndUpdateText (juce::NotificationType notification, double value)
{
    setValue (value, notification);
    refreshLabelText();
}

juce::String TorvelKnob::getTextFromValue (double value)
{
    if (parameter == nullptr)
        return "na";

    // The length limit is passed to the parameter, which applies it to its own text; the name put
    // in front is not counted in it.
    const auto text = parameter->getText (static_cast<float> (value), valueTextLength);
    return nameInValueText ? parameter->getName (nameLength) + ": " + text : text;
}

double TorvelKnob::getValueForText (const juce::String& text)
{
    return parameter != nullptr ? static_cast<double> (parameter->getValueForText (text)) : 0.0;
}

std::optional<double> TorvelKnob::typedValue (const juce::String& text) const
{
    if (parameter == nullptr)
        return std::nullopt;
    // An empty result keeps a rejected text apart from a genuine value of 0, which the plain
    // double of getValueForText cannot do.
    if (const auto value = typedValueOf (*parameter, text))
        return static_cast<double> (*value);
    return std::nullopt;
}

double TorvelKnob::getValueFromText (const juce::String& text)
{
    return getValueForText (text);
}

int TorvelKnob::getCurrentFrame()
{
    // This test comes before the frame source is looked at, so with an empty range the answer is 0
    // even if chooseFrame would follow the source.
    if (rangeLength == 0.0 || lastFrame <= 0)
        return 0;
    return chooseFrame();
}

double TorvelKnob::getStepSize() const
{
    // Needing more than one step keeps the divisor above zero; two steps give 1.0, so the value is
    // either 0 or 1.
    if (parameter != nullptr && parameter->isDiscrete() && parameter->getNumSteps() > 1)
        return 1.0 / static_cast<double> (parameter->getNumSteps() - 1);
    return 0.0;
}

// Works from the frame shown, not from the value: with 129 frames, frame 64 moves to 65 / 128 =
// 0.5078125 and frame 128 wraps to 0. Listeners are not told, so unless the caller also writes the
// parameter, the next updateFromParameter brings the old value back.
void TorvelKnob::nextFrame()
{
    if (lastFrame < 1)
        return;

    const int current = getCurrentFrame();
    const int next = rangeLength == 0.0 ? 1 : (current >= lastFrame ? 0 : current + 1);
    setValue (proportionOfLengthToValue (static_cast<double> (next) / lastFrame), juce::dontSendNotification);
    refreshLabelText();
}

void TorvelKnob::previousFrame()
{
    if (lastFrame < 1)
        return;

    const int current = getCurrentFrame();
    const int previous = rangeLength == 0.0 ? lastFrame : (current <= 0 ? lastFrame : current - 1);
    setValue (proportionOfLengthToValue (static_cast<double> (previous) / lastFrame), juce::dontSendNotification);
    refreshLabelText();
}

// Leaves drawMode alone: in vector mode the strip is stored but not shown until useFilmStrip is
// called.
void TorvelKnob::setFilmStrip (const juce::Image& image, int frameCountToUse, bool horizontal)
{
    filmStrip = image;
    frameCount = frameCountToUse;
    horizontalStrip = horizontal;
    lastFrame = juce::jmax (frameCount - 1, 0);
    computeFrameGeometry();
    attachOrHideLabel();
    resizeToFrame();
    repaint();
}

void TorvelKnob::useFilmStrip (bool resize)
{
    drawMode = filmStripMode;
    computeFrameGeometry();
    if (resize)
        resizeToFrame();
    repaint();
}

void TorvelKnob::refreshFrameGeometry()
{
    computeFrameGeometry();
}

// Only the pointer is kept, so the source must stay alive until another call replaces it.
void TorvelKnob::setFrameSource (bool follow, const std::atomic<float>* source)
{
    followFrameSource = follow;
    frameSource = source;
    repaint();
}

void TorvelKnob::placeAt (int x, int y, int extraWidth, int labelXToUse, int labelExtraHeightToUse)
{
    if (popupStyle != labelPopup)
    {
        setBounds (x, y, juce::roundToInt (static_cast<float> (frameWidth) / static_cast<float> (imageScale)), juce::roundToInt (static_cast<float> (frameHeight) / static_cast<float> (imageScale)));
        return;
    }

    drawOffsetX = static_cast<float> (extraWidth) / 2.0f;
    labelX = static_cast<float> (labelXToUse);
    labelExtraHeight = static_cast<float> (labelExtraHeightToUse);
    // With a frame of 64 by 64, no extra width, an extra height of 10 and scale 1, this gives 64
    // by (10 + 64) / 1 + 16 = 90. The extras are image pixels and are divided by the scale;
    // labelHeight is in layout pixels and is not.
    setBounds (x, y, (extraWidth + frameWidth) / imageScale, (labelExtraHeightToUse + frameHeight) / imageScale + labelHeight);
    placeLabel();
}

void TorvelKnob::resizeToFrame()
{
    // A knob with neither size nor parent has not been placed yet; its first bounds come from
    // placeAt.
    if (getWidth() == 0 && getHeight() == 0 && getParentComponent() == nullptr)
        return;

    const auto scale = static_cast<float> (imageScale);
    if (popupStyle != labelPopup)
    {
        setSize (juce::roundToInt (static_cast<float> (frameWidth) / scale), juce::roundToInt (static_cast<float> (frameHeight) / scale));
        return;
    }

    // Uses the offset and extra height stored by the last placeAt, so the space around the frame
    // survives a change of strip or scale.
    setSize (juce::roundToInt (static_cast<float> (frameWidth) + 2.0f * drawOffsetX) / imageScale, static_cast<int> ((static_cast<float> (frameHeight) + labelExtraHeight) / scale) + labelHeight);
    placeLabel();
}

float TorvelKnob::getDrawProportion()
{
    double proportion = 0.0;
    if (getMaximum() > getMinimum())
        proportion = valueToProportionOfLength (getValue());

    if (followFrameSource && frameSource != nullptr)
    {
        const int steps = parameter != nullptr ? parameter->getNumSteps() : lastFrame + 1;
        if (getMaximum() <= getMinimum())
            proportion = 0.0;
        // The source holds a step index, not a proportion: for 5 steps a source value of 2.2
        // rounds to 2 and gives 2 / 4 = 0.5. With one step or fewer the proportion found above
        // stands.
        if (steps > 1)
            proportion = std::round (static_cast<double> (frameSource->load())) / static_cast<double> (steps - 1);
    }

    return static_cast<float> (juce::jlimit (0.0, 1.0, proportion));
}

juce::Rectangle<float> TorvelKnob::getKnobArea() const
{
    const auto scale = static_cast<float> (imageScale);
    if (drawMode != vectorMode)
        return { drawOffsetX, 0.0f, static_cast<float> (frameWidth) / scale, static_cast<float> (frameHeight) / scale };

    auto height = static_cast<float> (getHeight());
    // Takes off what resizeToFrame added for the label: a height of 90 less 16 and 10 leaves 64
    // for the drawing.
    if (popupStyle == labelPopup)
        height -= static_cast<float> (labelHeight) + labelExtraHeight / static_cast<float> (juce::jmax (1, imageScale));
    return { drawOffsetX, 0.0f, juce::jmax (0.0f, static_cast<float> (getWidth()) - 2.0f * drawOffsetX), juce::jmax (0.0f, height) };
}

void TorvelKnob::paint (juce::Graphics& g)
{
    drawKnob (g, getKnobArea(), getDrawProportion());
}

bool TorvelKnob::drawKnob (juce::Graphics& g, juce::Rectangle<float> area, float proportion)
{
    if (drawMode == vectorMode)
    {
        const auto style = getDrawnVectorStyle();
        drawVectorKnob (g, style, isEnabled(), area, proportion);
        drawVectorValueText (g, style, area);
        return true;
    }

    if (! filmStrip.isValid() || frameCount < 1)
        return false;

    // The strip ignores the proportion argument and picks its frame from the value or source
    // directly. In a vertical strip of frames 64 pixels high, frame 10 starts at row 640.
    const int frame = chooseFrame();
    const int sourceX = horizontalStrip ? frame * frameWidth : 0;
    const int sourceY = horizontalStrip ? 0 : frame * frameHeight;
    g.drawImage (filmStrip,
                 static_cast<int> (area.getX()),
                 static_cast<int> (area.getY()),
                 static_cast<int> (area.getWidth()),
                 static_cast<int> (area.getHeight()),
                 sourceX,
                 sourceY,
                 frameWidth,
                 frameHeight,
                 false);
    return true;
}

void TorvelKnob::setPopupOffset (int dx, int dy)
{
    popupOffsetX = static_cast<float> (dx);
    popupOffsetY = static_cast<float> (dy);
}

void TorvelKnob::setFont (const juce::Font& font)
{
    labelFont = font;
    valueLabel.setFont (labelFont);
    updateFonts();
    repaint();
}

void TorvelKnob::updateFonts()
{
    auto bold = labelFont.boldened();
    // A look-and-feel that does not know the knob's family answers with a nameless system face;
    // the knob then keeps the plain font until it gets the product's look-and-feel.
    if (auto typeface = getLookAndFeel().getTypefaceForFont (bold); typeface != nullptr && typeface->getName().isNotEmpty())
        bold = juce::Font (typeface).withHeight (bold.getHeight()).boldened();
    valueFont = bold;
    // valueFont has just been replaced, so the height recorded for the previous one no longer
    // holds.
    valueFontHeight = -1.0f;
}

void TorvelKnob::visibilityChanged()
{
    // The badge is a sibling in the parent, not a child of the knob, so it does not disappear with
    // the knob by itself.
    lockBadge.setVisible (isVisible() && commands.lockEnabled && commands.locked);
}

void TorvelKnob::lookAndFeelChanged()
{
    juce::Slider::lookAndFeelChanged();
    controlMenu.setLookAndFeel (&getLookAndFeel());
    updateFonts();
}

int TorvelKnob::chooseFrame()
{
    if (followFrameSource && frameSource != nullptr)
        return juce::jlimit (0, lastFrame, juce::roundToInt (frameSource->load()));

    if (rangeLength == 0.0 || lastFrame <= 0)
        return 0;

    const auto proportion = juce::jlimit (0.0, 1.0, valueToProportionOfLength (getValue()));
    // Division and multiplication can land just under a whole number: with 101 frames, frame 29 is
    // stored as 0.29, and 0.29 * 100 comes out slightly below 29. Without the nudge the floor
    // would give 28 and nextFrame would stay stuck there.
    return juce::jlimit (0, lastFrame, static_cast<int> (std::floor (proportion * lastFrame + frameRoundingNudge)));
}

void TorvelKnob::computeFrameGeometry()
{
    if (drawMode == vectorMode)
    {
        frameWidth = frameHeight = juce::jmax (1, vectorStyle.size * imageScale);
        return;
    }

    if (! filmStrip.isValid() || frameCount <= 0)
    {
        // The counts are cleared along with the size, so drawKnob draws nothing and chooseFrame
        // answers 0. A later strip has to bring its own frame count.
        frameWidth = frameHeight = frameCount = lastFrame = 0;
        return;
    }

    // Integer division: the strip's length should be a multiple of the frame count, as leftover
    // pixels at its end are not shown. A strip 8256 pixels high with 129 frames gives 64 per
    // frame.
    frameWidth = horizontalStrip ? filmStrip.getWidth() / frameCount : filmStrip.getWidth();
    frameHeight = horizontalStrip ? filmStrip.getHeight() : filmStrip.getHeight() / frameCount;
}

void TorvelKnob::attachOrHideLabel()
{
    if (popupStyle == labelPopup)
        attachLabel();
    else
        valueLabel.setVisible (false);
}

void TorvelKnob::setLinearDragSensitivity (int sliderStyle)
{
    // Lengths of 15 and 16 both give 8, so the two rules meet without a jump; a length of 100
    // gives 50. Styles other than the two tested below keep their present sensitivity.
    const auto sensitivityFor = [] (int length) { return length <= smallLinearLength ? smallLinearSensitivity : length / 2; };
    if (sliderStyle == juce::Slider::LinearHorizontal)
        setMouseDragSensitivity (sensitivityFor (getWidth()));
    else if (sliderStyle == juce::Slider::LinearVertical)
        setMouseDragSensitivity (sensitivityFor (getHeight()));
}

void TorvelKnob::refreshLabelText()
{
    if (! showNameWhenIdle)
        valueLabel.setText (getTextFromValue (getValue()), juce::dontSendNotification);
}

bool TorvelKnob::isIdle() const
{
    // The editing test protects typed text, because juce::Label::setText closes an open editor.
    // Passing true counts the mouse over child components as well.
    return ! isMouseOver (true) && ! valueLabel.isMouseOver (true) && ! valueLabel.isBeingEdited();
}
} // namespace torvel

/*
 * Shows the processor's editor in a fixed-size window and puts a coloured strip with a settings
 * button above it while the holder reports a device problem. The content component creates the
 * editor, listens to it for size changes and to the device manager for device changes, and sizes
 * itself from both; the window takes its size from that content. The holder must outlive the
 * content, which keeps a reference to it and reports the editor's end to its processor.
 */
#include "TorvelStandaloneFilterWindow.h"

namespace torvel
{
namespace
{
constexpr int noticeHeight = 44;
constexpr int noticeMargin = 5;
constexpr int settingsButtonWidth = 130;
const juce::Colour noticeColour { 0xffe8c547 };
} // namespace

/** The editor with the missing-device notice above it; its size follows the editor's. */
class TorvelStandaloneFilterWindow::MainContent : public juce::Component,
                                                  private juce::ComponentListener,
                                                  private juce::ChangeListener
{
public:
    explicit MainContent (TorvelStandalonePluginHolder& holderToShow)
        : holder (holderToShow)
    {
        noticeLabel.setColour (juce::Label::textColourId, juce::Colours::black);
        noticeLabel.setMinimumHorizontalScale (0.6f);
        addChildComponent (noticeLabel);
        settingsButton.onClick = [this] { holder.showAudioSettings(); };
        addChildComponent (settingsButton);

        // A processor without an editor gives null here, so later uses test the pointer; the
        // content is then the notice strip alone.
        editor.reset (holder.getProcessor().createEditorIfNeeded());
        if (editor != nullptr)
        {
            addAndMakeVisible (*editor);
            editor->addComponentListener (this);
        }

        holder.getDeviceManager().addChangeListener (this);
        updateNotice();
    }

    ~MainContent() override
    {
        holder.getDeviceManager().removeChangeListener (this);
        if (editor != nullptr)
        {
            // The processor must hear of the editor's end while the editor still exists, because
            // it keeps a pointer to its active editor.
            editor->removeComponentListener (this);
            holder.getProcessor().editorBeingDeleted (editor.get());
            editor = nullptr;
        }
    }

    juce::String getNoticeText() const { return noticeLabel.isVisible() ? noticeLabel.getText() : juce::String(); }

    void paint (juce::Graphics& g) override
    {
        if (noticeLabel.isVisible())
            g.fillAll (noticeColour);
    }

    void resized() override
    {
        auto r = getLocalBounds();
        if (noticeLabel.isVisible())
        {
            auto notice = r.removeFromTop (noticeHeight).reduced (noticeMargin);
            settingsButton.setBounds (notice.removeFromRight (settingsButtonWidth));
            noticeLabel.setBounds (notice);
        }
        if (editor != nullptr)
            editor->setTopLeftPosition (r.getTopLeft());
    }

private:
    void updateNotice()
    {
        const auto problem = holder.getDeviceProblem();
        noticeLabel.setText (problem, juce::dontSendNotification);
        noticeLabel.setVisible (problem.isNotEmpty());
        settingsButton.setVisible (problem.isNotEmpty());
        fitToEditor();
        // setSize calls resized only when the size really changes, so this direct call lays out
        // the strip even when it did not.
        resized();
        repaint();
    }

    void fitToEditor()
    {
        // An editor 300 pixels high gives a content height of 344 with the notice and 300 without;
        // resized then puts the editor at y 44 or 0.
        const auto top = noticeLabel.isVisible() ? noticeHeight : 0;
        constexpr int editorlessWidth = 500;
        if (editor != nullptr)
            setSize (editor->getWidth(), editor->getHeight() + top);
        else
            setSize (editorlessWidth, top);
    }

    void componentMovedOrResized (juce::Component&, bool, bool wasResized) override
    {
        // Moves are ignored: resized itself moves the editor when the notice comes or goes, and
        // only the editor's size matters here.
        if (wasResized)
            fitToEditor();
    }

    void changeListenerCallback (juce::ChangeBroadcaster*) override { updateNotice(); }

    TorvelStandalonePluginHolder& holder;
    juce::Label noticeLabel;
    juce::TextButton settingsButton { TRANS ("Audio/MIDI Settings...") };
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

TorvelStandaloneFilterWindow::TorvelStandaloneFilterWindow (const juce::String& title, juce::Colour backgroundColour, std::unique_ptr<TorvelStandalonePluginHolder> holder)
    : juce::DocumentWindow (title, backgroundColour, juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton)
    , pluginHolder (std::move (holder))
{
    setUsingNativeTitleBar (true);
    setResizable (false, false);
    // The flag makes the window follow the content's size, which MainContent has already set in
    // its constructor.
    setContentOwned (new MainContent (*pluginHolder), true);
    centreWithSize (getWidth(), getHeight());
}

TorvelStandaloneFilterWindow::~TorvelStandaloneFilterWindow()
{
    // The editor goes before the processor it shows.
    clearContentComponent();
    pluginHolder = nullptr;
}

juce::String TorvelStandaloneFilterWindow::getNoticeText() const
{
    if (auto* content = dynamic_cast<MainContent*> (getContentComponent()))
        return content->getNoticeText();
    return {};
}

void TorvelStandaloneFilterWindow::closeButtonPressed()
{
    // Saving comes first, while the holder and its processor still exist; the quit request may
    // lead to their destruction.
    pluginHolder->saveSettings();
    if (auto* application = juce::JUCEApplicationBase::getInstance())
        application->systemRequestedQuit();
}
} // namespace torvel

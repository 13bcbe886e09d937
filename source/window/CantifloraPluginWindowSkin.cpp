// The skin's brightness and contrast: the options menu's skin submenu, and the re-render of the
// shared skin cache behind the loading overlay, after which the top bar and the panel are rebuilt
// from the new images.
#include "CantifloraPluginWindow.h"

#include "../controls/SharedData.h"
#include "../core/CantifloraProcessor.h"
#include "../core/ScrambledText.h"
#include "CantifloraEditor.h"
#include "CantifloraWindowHalf.h"

namespace
{
constexpr torvel::ScrambledText skinText ("Skin");
constexpr torvel::ScrambledText brightnessText ("Brightness");
constexpr torvel::ScrambledText contrastText ("Contrast");

constexpr int overlayIntervalMs = 350;

/** The steps both submenus offer, from -30 % to +30 % in steps of 5 %. */
struct SkinStep
{
    const char* label;
    float value;
};

constexpr SkinStep skinSteps[] = {
    { "-30%", -0.3f },
    { "-25%", -0.25f },
    { "-20%", -0.2f },
    { "-15%", -0.15f },
    { "-10%", -0.1f },
    { "-5%", -0.05f },
    { "0%", 0.0f },
    { "+5%", 0.05f },
    { "+10%", 0.1f },
    { "+15%", 0.15f },
    { "+20%", 0.2f },
    { "+25%", 0.25f },
    { "+30%", 0.3f },
};
} // namespace

void CantifloraPluginWindow::addSkinMenu()
{
    const juce::Component::SafePointer<CantifloraPluginWindow> safe (this);
    const auto stepsMenu = [this, safe] (bool isBrightness) {
        juce::PopupMenu menu;
        const float current = isBrightness ? processor.brightness : processor.contrast;
        for (const auto& step : skinSteps)
        {
            // The loaded value ticks only when it is exactly one of the steps.
            menu.addItem (step.label, true, current == step.value, [safe, isBrightness, value = step.value] {
                if (safe == nullptr)
                    return;
                auto& p = safe->processor;
                safe->setSkinAdjustment (isBrightness ? value : p.brightness, isBrightness ? p.contrast : value);
            });
        }
        return menu;
    };

    juce::PopupMenu skin;
    skin.addSubMenu (brightnessText.text(), stepsMenu (true));
    skin.addSubMenu (contrastText.text(), stepsMenu (false));
    skin.addSeparator();
    skin.addItem ("Reset", true, false, [safe] {
        if (safe != nullptr)
            safe->setSkinAdjustment (0.0f, 0.0f);
    });
    moreMenu.addSubMenu (skinText.text(), skin);
}

void CantifloraPluginWindow::setSkinAdjustment (float newBrightness, float newContrast)
{
    processor.brightness = newBrightness;
    processor.contrast = newContrast;
    processor.saveGlobalOptions();
    updateGraphics();
}

void CantifloraPluginWindow::updateGraphics()
{
    loadingOverlay.setVisible (true);
    loadingOverlay.toFront (false);
    loadingOverlay.startTimer (overlayIntervalMs);

    // The cache runs one pass at a time and ends with the newest settings; the completion comes on
    // the message thread and only while this window lives.
    ++skinUpdatesPending;
    editor.getWindowHalf().sharedData->requestRender (processor.brightness, processor.contrast, *this, [this] { skinRendered(); });
}

void CantifloraPluginWindow::skinRendered()
{
    // Completions of earlier requests arrive too; the window is rebuilt once, after the last.
    if (--skinUpdatesPending > 0)
        return;
    skinUpdatesPending = 0;

    initTopBar();
    initUI();
    // The pages that keep skin images of their own take them again too.
    const auto& skin = *editor.getWindowHalf().sharedData;
    routingWindow.tile (0).pictureComponent.setImage (skin.getExtraImage (SharedData::echo));
    routingWindow.tile (1).pictureComponent.setImage (skin.getExtraImage (SharedData::phaser));
    routingWindow.tile (2).pictureComponent.setImage (skin.getExtraImage (SharedData::flange));
    tuning.resized();

    loadingOverlay.stopTimer();
    loadingOverlay.setVisible (false);
}

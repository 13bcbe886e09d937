#include "OpenModals.h"

#include "AttachedAlertWindow.h"

#include <vector>

namespace torvel
{
void OpenModals::closeAllOf (juce::Component& root)
{
    // A box in a window of its own goes at once, whether still asking or already dismissed.
    AttachedAlertWindow::deleteAllOf (root);

    auto* manager = juce::ModalComponentManager::getInstanceWithoutCreating();
    if (manager == nullptr)
        return;

    // Collected first: each one closed leaves the manager's list of the active ones.
    std::vector<juce::Component::SafePointer<juce::Component>> menus;
    for (int i = 0; i < manager->getNumModalComponents(); ++i)
        if (auto* component = manager->getModalComponent (i); root.isParentOf (component))
            menus.emplace_back (component);

    // A menu lies inside the editor. Taken out of it first: the framework deletes a dismissed
    // menu itself, but never one whose parent was deleted before it. Out of the editor it has no
    // window left to paint into, and the framework deletes it on its next message.
    for (auto& menu : menus)
    {
        if (menu == nullptr)
            continue;
        if (auto* parent = menu->getParentComponent())
            parent->removeChildComponent (menu);
        if (menu != nullptr)
            menu->exitModalState (0);
    }
}
} // namespace torvel

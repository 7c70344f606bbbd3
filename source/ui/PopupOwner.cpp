// Menus and dialogs drawn like the editor, which close with the editor that opened them.
#include "PopupOwner.h"

#include "LookAndFeelNb.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace zr::nb::ui
{
namespace
{
/** Shows menu with a look of its own and returns the menu's window, or null when none opened. */
juce::Component* showInEditorLook (juce::PopupMenu menu, juce::Component& target, std::function<void (int)> onResult)
{
    // The callback holds the look: JUCE deletes the menu's window before it runs its callback.
    auto look = std::make_shared<LookAndFeelNb>();
    menu.setLookAndFeel (look.get());

    // JUCE hands out no handle to a menu shown without blocking: its window is the newest modal one.
    auto& modal = *juce::ModalComponentManager::getInstance();
    const int modalBefore = modal.getNumModalComponents();

    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&target),
                        [look, onResult = std::move (onResult)] (int result)
                        {
                            if (onResult)
                                onResult (result);
                        });

    return modal.getNumModalComponents() > modalBefore ? modal.getModalComponent (0) : nullptr;
}
} // namespace

PopupOwner::~PopupOwner()
{
    closePopups();
}

void PopupOwner::showMenu (juce::PopupMenu menu, juce::Component& target, std::function<void (int)> onResult)
{
    keep (showInEditorLook (std::move (menu), target, std::move (onResult)), true);
}

void PopupOwner::keepDialog (juce::Component& dialog)
{
    keep (&dialog, false);
}

void PopupOwner::keep (juce::Component* window, bool isMenu)
{
    openPopups.erase (std::remove_if (openPopups.begin(), openPopups.end(), [] (const OpenPopup& p) { return p.window == nullptr; }),
                     openPopups.end());

    if (window != nullptr)
        openPopups.push_back ({ window, isMenu });
}

void PopupOwner::closePopups()
{
    // Closing may run code that opens or closes others: work on a copy.
    const auto toClose = std::exchange (openPopups, {});

    for (const auto& popup : toClose)
    {
        if (popup.window == nullptr)
            continue;

        // A menu's window belongs to JUCE, which deletes it after its callback: Escape closes it
        // and its submenus at once. A dialog is ours to delete; JUCE then ends its modal state.
        if (popup.isMenu)
            popup.window->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
        else
            delete popup.window.getComponent();
    }
}

void showMenuAt (juce::Component& target, juce::PopupMenu menu, std::function<void (int)> onResult)
{
    if (auto* owner = target.findParentComponentOfClass<PopupOwner>())
        owner->showMenu (std::move (menu), target, std::move (onResult));
    else
        showInEditorLook (std::move (menu), target, std::move (onResult));
}
} // namespace zr::nb::ui

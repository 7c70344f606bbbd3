// Menus and dialogs drawn like the editor, which close with the editor that opened them.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace zr::nb::ui
{
/** Keeps track of the menus and dialogs a window opens, so that they close with it: a host may close
    the editor, or the program quit, while one is still open, and nothing of ours may stay on screen
    or be left for JUCE to delete at shutdown. Message thread only. */
class PopupOwner
{
public:
    PopupOwner() = default;
    virtual ~PopupOwner();

    /** Shows menu at target without blocking, drawn like the editor, and passes the chosen item ID
        to onResult: 0 when the menu is dismissed or closed with this owner. */
    void showMenu (juce::PopupMenu menu, juce::Component& target, std::function<void (int)> onResult);

    /** Takes a modal dialog that deletes itself when dismissed: it is deleted with this owner
        unless it has gone by then. Its callback then receives 0. */
    void keepDialog (juce::Component& dialog);

    /** Closes every menu and dialog still open. Call it while what they point at still exists. */
    void closePopups();

private:
    struct OpenPopup
    {
        juce::Component::SafePointer<juce::Component> window;
        bool isMenu = false;
    };

    void keep (juce::Component* window, bool isMenu);

    std::vector<OpenPopup> openPopups;

    JUCE_DECLARE_NON_COPYABLE (PopupOwner)
};

/** Shows a menu at target, drawn like the editor: through the PopupOwner that holds target when
    there is one, so that it closes with it, and on its own otherwise. */
void showMenuAt (juce::Component& target, juce::PopupMenu menu, std::function<void (int)> onResult);
} // namespace zr::nb::ui

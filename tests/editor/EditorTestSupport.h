#pragma once

#include "MessagePump.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The alert window in front, if one is modal. */
inline juce::AlertWindow* frontAlert()
{
    return dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
}

/** Presses a key in the alert's window as the user would: the focused component sees it first,
    then its parents. Then lets the dismissal run. */
inline void pressOnAlert (juce::AlertWindow& alert, int keyCode)
{
    if (auto* peer = alert.getPeer())
        peer->handleKeyPress (juce::KeyPress (keyCode));
    deliverPendingMessages();
}

/** Types text into the alert's window, one key per character, as the user would. */
inline void typeOnAlert (juce::AlertWindow& alert, const juce::String& text)
{
    if (auto* peer = alert.getPeer())
        for (const auto character : text)
            peer->handleKeyPress (juce::KeyPress ((int) character, {}, character));
    deliverPendingMessages();
}

/** The first descendant of root of type T whose text or name is text (any, when text is empty). */
template <typename T>
T* findChild (juce::Component& root, const juce::String& text = {})
{
    for (auto* child : root.getChildren())
    {
        if (auto* match = dynamic_cast<T*> (child))
        {
            const auto* button = dynamic_cast<juce::Button*> (child);
            if (text.isEmpty() || (button != nullptr ? button->getButtonText() : child->getName()) == text)
                return match;
        }
        if (auto* found = findChild<T> (*child, text))
            return found;
    }
    return nullptr;
}

// Tells its owner whenever a component starts or stops showing on screen.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace zr::nb::ui
{
/** Calls `onChange` with the new state whenever `watched` starts or stops showing: when it or
    any of its parents is shown or hidden, or when it comes into a window or leaves it. It says
    nothing about the state at construction; the owner reads `isShowing()` for that. */
class ShowingWatcher final : private juce::ComponentMovementWatcher
{
public:
    ShowingWatcher (juce::Component& watched, std::function<void (bool showing)> onChange);

private:
    using juce::ComponentMovementWatcher::componentMovedOrResized;
    using juce::ComponentMovementWatcher::componentVisibilityChanged;

    void componentMovedOrResized (bool, bool) override {}
    void componentPeerChanged() override {}
    void componentVisibilityChanged() override;

    std::function<void (bool)> onChange;
};
} // namespace zr::nb::ui

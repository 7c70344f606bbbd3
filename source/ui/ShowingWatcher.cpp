// Tells its owner whenever a component starts or stops showing on screen.
#include "ShowingWatcher.h"

namespace zr::nb::ui
{
ShowingWatcher::ShowingWatcher (juce::Component& watched, std::function<void (bool)> onChangeToCall)
    : juce::ComponentMovementWatcher (&watched), onChange (std::move (onChangeToCall))
{
}

void ShowingWatcher::componentVisibilityChanged()
{
    // The base calls this only when the state has flipped.
    if (auto* watched = getComponent(); watched != nullptr && onChange)
        onChange (watched->isShowing());
}
} // namespace zr::nb::ui

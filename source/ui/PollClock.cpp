// One clock for the polls of every bound control in the process.
#include "PollClock.h"

#include "Bound.h"

#include <algorithm>

namespace zr::nb::ui
{
namespace
{
/** Whether the component and all around it are visible in a window. Unlike isShowing(), it asks
    the window system nothing (whether the window is minimised takes a round trip to the X server),
    so a hundred controls are checked in no time. */
bool isShownInAWindow (const juce::Component& component)
{
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
    {
        if (! c->isVisible())
            return false;
        if (c->isOnDesktop())
            return true;
    }
    return false;
}
} // namespace

PollClock::~PollClock()
{
    stopTimer();
}

void PollClock::add (Bound& control)
{
    controls.push_back (&control);
    if (! isTimerRunning())
        startTimer (periodMs);
}

void PollClock::remove (Bound& control)
{
    controls.erase (std::remove (controls.begin(), controls.end(), &control), controls.end());
    if (controls.empty())
        stopTimer();
}

void PollClock::wake()
{
    if (! controls.empty() && ! isTimerRunning())
        startTimer (periodMs);
}

void PollClock::timerCallback()
{
    // A poll only repaints: no control comes or goes while this runs.
    bool anyShown = false;
    for (auto* control : controls)
    {
        if (isShownInAWindow (*control))
        {
            anyShown = true;
            control->poll();
        }
    }

    if (! anyShown)
        stopTimer();
}
} // namespace zr::nb::ui

// One clock for the polls of every bound control in the process.
#include "PollClock.h"

#include "Bound.h"

#include <algorithm>

namespace zr::nb::ui
{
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

void PollClock::timerCallback()
{
    // A poll only repaints: no control comes or goes while this runs.
    for (auto* control : controls)
        control->poll();
}
} // namespace zr::nb::ui

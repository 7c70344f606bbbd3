// One clock for the polls of every bound control in the process.
#pragma once

#include <juce_events/juce_events.h>

#include <vector>

namespace zr::nb::ui
{
class Bound;

/** Polls every bound control of the process that shows in a window every 83 ms, all in one timer
    callback, so that the timer thread and the message thread wake once a period rather than once
    per control (an editor holds about a hundred). While no control shows (every editor hidden, or
    none in a window yet) it sleeps, until an editor wakes it. Each control holds it through a
    juce::SharedResourcePointer: it lives while any control does. Message thread only. */
class PollClock final : private juce::Timer
{
public:
    static constexpr int periodMs = 83;

    PollClock() = default;
    ~PollClock() override;

    void add (Bound& control);
    void remove (Bound& control);
    /** Starts polling again after a sleep: call it when controls come to show. */
    void wake();

private:
    void timerCallback() override;

    std::vector<Bound*> controls;

    JUCE_DECLARE_NON_COPYABLE (PollClock)
};
} // namespace zr::nb::ui

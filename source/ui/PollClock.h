// One clock for the polls of every bound control in the process.
#pragma once

#include <juce_events/juce_events.h>

#include <vector>

namespace zr::nb::ui
{
class Bound;

/** Polls every bound control of the process every 83 ms, all in one timer callback, so that the
    timer thread and the message thread wake once a period rather than once per control (an editor
    holds about a hundred). Each control holds it through a juce::SharedResourcePointer: it lives
    while any control does. Message thread only. */
class PollClock final : private juce::Timer
{
public:
    static constexpr int periodMs = 83;

    PollClock() = default;
    ~PollClock() override;

    void add (Bound& control);
    void remove (Bound& control);

private:
    void timerCallback() override;

    std::vector<Bound*> controls;

    JUCE_DECLARE_NON_COPYABLE (PollClock)
};
} // namespace zr::nb::ui

/*
 * Stamps each watched parameter's last change with a value from one shared counter, and ignores
 * changes made on a thread that holds an OwnChanges.
 */
#include "ParameterChangeStamps.h"

namespace
{
// Kept per thread, so an OwnChanges mutes only its own thread's changes; each guard restores the
// value it found, so nested guards unwind in order.
thread_local bool changesAreOwn = false;
} // namespace

ParameterChangeStamps::ParameterChangeStamps (juce::AudioProcessor& processorToWatch, int count)
    : processor (processorToWatch),
      watched (count),
      lastChange (std::make_unique<std::atomic<std::uint64_t>[]> (static_cast<size_t> (count)))
{
    const auto& parameters = processor.getParameters();
    jassert (count <= parameters.size());
    for (int i = 0; i < watched; ++i)
    {
        lastChange[static_cast<size_t> (i)] = 0;
        parameters[i]->addListener (this);
    }
}

ParameterChangeStamps::~ParameterChangeStamps()
{
    const auto& parameters = processor.getParameters();
    for (int i = 0; i < watched; ++i)
        parameters[i]->removeListener (this);
}

std::uint64_t ParameterChangeStamps::now() noexcept
{
    // fetch_add returns the old count, so the first stamp is 1, while untouched stamps stay 0;
    // changedSince with time 0 is false until the first change.
    return clock.fetch_add (1) + 1;
}

bool ParameterChangeStamps::changedSince (int index, std::uint64_t time) const noexcept
{
    return juce::isPositiveAndBelow (index, watched) && lastChange[static_cast<size_t> (index)].load() > time;
}

void ParameterChangeStamps::parameterValueChanged (int parameterIndex, float)
{
    if (! changesAreOwn && juce::isPositiveAndBelow (parameterIndex, watched))
        lastChange[static_cast<size_t> (parameterIndex)] = now();
}

ParameterChangeStamps::OwnChanges::OwnChanges() noexcept
    : wasOwn (changesAreOwn)
{
    changesAreOwn = true;
}

ParameterChangeStamps::OwnChanges::~OwnChanges()
{
    changesAreOwn = wasOwn;
}

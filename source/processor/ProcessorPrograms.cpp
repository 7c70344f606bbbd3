// The host's programs: one per preset, with a single "Init" program while the list is empty.

#include "BoundedLock.h"
#include "NimbraProcessor.h"

#include <algorithm>

int NimbraProcessor::getNumPrograms()
{
    return std::max (1, presetCount.load());
}

int NimbraProcessor::currentPresetIndex()
{
    // A program change still waiting for the message thread is the host's latest word.
    const int waiting = pendingProgram.peek();
    const int program = waiting != PendingProgram::none ? waiting : currentProgram.load();

    // A restored state may hold any index; only one in the list is ever shown.
    return program >= 0 && program < getNumPrograms() ? program : 0;
}

int NimbraProcessor::getCurrentProgram()
{
    // A user preset saved since the host loaded us lies beyond the programs it was given: JUCE's
    // VST3 wrapper would clamp its index to the last program the host knows and load that one over
    // whatever the host restores next. So the host only ever sees a program it knows.
    const int program = currentPresetIndex();
    return program < programsTheHostKnows ? program : 0;
}

void NimbraProcessor::setCurrentProgram (int index)
{
    // A load touches strings and tells the host of every parameter, so it never runs on the audio
    // thread; and only on the message thread does JUCE's wrapper pass the values on as edits the
    // host takes. Anywhere else the load waits for the message thread.
    if (juce::MessageManager::existsAndIsCurrentThread())
        loadPreset (index);
    else
        pendingProgram.request (index);
}

void NimbraProcessor::loadWaitingProgram()
{
    const juce::ScopedLock loading (programLock);
    const int index = pendingProgram.take();
    if (index != PendingProgram::none)
        applyPreset (index);
}

void NimbraProcessor::finishWaitingProgram()
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        loadWaitingProgram();
        return;
    }

    // Elsewhere the message thread's timer loads it within one check; a stalled message thread only
    // delays the caller, never holds it.
    waitAtMost (longestWaitForLoadMs, [this] { return pendingProgram.peek() == PendingProgram::none; });
}

void NimbraProcessor::reportProgramToHost()
{
    // JUCE's wrapper then sets its program parameter and asks the host to read every value again.
    // A program beyond the range the host was given would come back to us as the last one it knows.
    if (juce::isPositiveAndBelow (currentProgram.load(), programsTheHostKnows))
        updateHostDisplay (ChangeDetails().withProgramChanged (true));
}

const juce::String NimbraProcessor::getProgramName (int index)
{
    const auto list = presets();
    if (index >= 0 && index < static_cast<int> (list.size()))
        return list[static_cast<size_t> (index)].name;
    return "Init";
}

// The host's programs: one per preset, with a single "Init" program while the list is empty.

#include "BoundedLock.h"
#include "NimbraProcessor.h"

#include <algorithm>

int NimbraProcessor::getNumPrograms()
{
    return std::max (1, presetCount.load());
}

int NimbraProcessor::latestProgram() const noexcept
{
    // A program change still waiting for the message thread is the host's latest word.
    const int waiting = pendingProgram.peek();
    return waiting != PendingProgram::none ? waiting : currentProgram.load();
}

int NimbraProcessor::currentPresetIndex()
{
    // A restored state may hold any index; only one in the list is ever shown.
    const int program = latestProgram();
    return program >= 0 && program < getNumPrograms() ? program : 0;
}

int NimbraProcessor::getCurrentProgram()
{
    // The host was given the presets listed when it loaded us. A preset saved since, or an index a
    // restored state brought, is none of its programs: were it reported as one, JUCE's VST3 wrapper
    // would take a later pick of that program for no change, or clamp the index to the last program
    // and load that one over whatever the host restores next.
    const int program = latestProgram();
    return juce::isPositiveAndBelow (program, programsTheHostKnows) ? program : noHostProgram;
}

void NimbraProcessor::setCurrentProgram (int index)
{
    // A load touches strings and tells the host of every parameter, so it never runs on the audio
    // thread; and only on the message thread does JUCE's wrapper pass the values on as edits the
    // host takes. Anywhere else the load waits for the message thread.
    if (juce::MessageManager::existsAndIsCurrentThread())
        loadProgram (index, false);
    else
        pendingProgram.request (index, changeStamps.now());
}

void NimbraProcessor::loadWaitingProgram()
{
    // Never inside another load (a host's answer to one of its values may reach here): the timer
    // comes back to it once that load is through.
    if (loadingProgram || pendingProgram.peek() == PendingProgram::none)
        return;

    {
        const juce::ScopedValueSetter<bool> loading (loadingProgram, true);
        const juce::ScopedLock loadingAlone (programLock);
        // Begun before the request is taken, so a save meanwhile still sees the program as loaded.
        const StateSaveGuard::Change change (stateGuard);
        const auto request = pendingProgram.take();
        const auto list = presets();
        if (! juce::isPositiveAndBelow (request.index, (int) list.size()))
            return;

        applyPreset (list[(size_t) request.index], request.index, request.askedAt);
    }

    // The host asked for this program, so it shows it already.
    notifyUi (onPresetChanged);
}

void NimbraProcessor::bringWaitingProgramForward()
{
    // On the message thread the save holds the program as it will load; a load here would tell
    // the host of every value from inside its own call.
    if (pendingProgram.peek() == PendingProgram::none || juce::MessageManager::existsAndIsCurrentThread())
        return;

    // Loaded on the message thread, a program tells the host of its values as it goes, so the host's
    // view matches what it saves next. A message thread that does not come to it soon is not waited
    // for: the save then holds the program as it will load.
    postToMessageThread ([] (NimbraProcessor& processor) { processor.loadWaitingProgram(); });
    waitAtMost (longestWaitForProgramMs, [this]
    {
        if (pendingProgram.peek() != PendingProgram::none || ! programLock.tryEnter())
            return false;
        programLock.exit();
        return true;
    });
}

void NimbraProcessor::postProgramReport()
{
    postToMessageThread ([] (NimbraProcessor& processor) { processor.reportProgramToHost(); });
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

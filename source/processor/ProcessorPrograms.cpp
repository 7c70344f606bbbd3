// The host's programs: one per preset it was given when it loaded us, with a single "Init" program
// while the list is empty.

#include "BoundedWait.h"
#include "NimbraProcessor.h"

HostPrograms NimbraProcessor::hostPrograms() const
{
    return HostPrograms (PresetList::atomicLoad (presetsTheHostWasGiven));
}

int NimbraProcessor::getNumPrograms()
{
    return hostProgramCount.load();
}

const juce::String NimbraProcessor::getProgramName (int program)
{
    return hostPrograms().name (program);
}

int NimbraProcessor::currentPresetIndex()
{
    // A program change still waiting is the host's latest word; a restored state may hold any index,
    // and only one in the list is ever shown.
    const auto list = presets();
    const int waiting = pendingProgram.peek();
    const int index = waiting != PendingProgram::none ? hostPrograms().indexIn (list, waiting) : currentProgram.load();
    return juce::isPositiveAndBelow (index, (int) list.size()) ? index : 0;
}

int NimbraProcessor::getCurrentProgram()
{
    // Only a program that was loaded is current. "Init" at construction, a preset saved since the host
    // loaded us, or a restored state that names another preset than its index does, is none of the
    // host's programs: were it reported as one, JUCE's VST3 wrapper would take a later pick of that
    // program for no change, and load nothing.
    const int waiting = pendingProgram.peek();
    if (waiting != PendingProgram::none)
        return waiting;

    const auto list = presets();
    const int index = currentProgram.load();
    const int program = hostPrograms().programOf (list, index);
    return program != noHostProgram && list[(size_t) index].name == presetName.get() ? program : noHostProgram;
}

void NimbraProcessor::setCurrentProgram (int program)
{
    // A load touches strings and tells the host of every parameter, so it never runs on the audio
    // thread; and only on the message thread does JUCE's wrapper pass the values on as edits the
    // host takes. Anywhere else the load waits for the message thread.
    if (! juce::isPositiveAndBelow (program, getNumPrograms()))
        return;
    if (juce::MessageManager::existsAndIsCurrentThread())
        loadProgram (program, true);
    else
        pendingProgram.request (program, changeStamps.now());
}

void NimbraProcessor::loadWaitingProgram()
{
    if (pendingProgram.peek() == PendingProgram::none)
        return;

    {
        // Never inside another change (a host's answer to one of its values may reach here): the
        // timer comes back to it once that change is through.
        const StateChanges::Change change (stateChanges);
        if (! change.began())
            return;

        // Taken once the change has begun, so a save meanwhile still sees the program as loaded.
        const auto request = pendingProgram.take();
        const auto list = presets();
        const auto programs = hostPrograms();
        const auto [preset, index] = programs.presetIn (list, request.index);
        if (preset == nullptr)
            return;

        applyPreset (*preset, index, request.askedAt);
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
        return pendingProgram.peek() == PendingProgram::none && ! stateChanges.isChanging();
    });
}

void NimbraProcessor::postProgramReport()
{
    postToMessageThread ([] (NimbraProcessor& processor) { processor.reportProgramToHost(); });
}

void NimbraProcessor::reportProgramToHost()
{
    // JUCE's wrapper then sets its program parameter and asks the host to read every value again.
    // A preset the host was not given has no program to show.
    if (getCurrentProgram() != noHostProgram)
        updateHostDisplay (ChangeDetails().withProgramChanged (true));
}

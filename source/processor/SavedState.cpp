// The state block the host keeps with its project, and the editor's refresh after it changes.

#include "BoundedLock.h"
#include "NimbraProcessor.h"
#include "RestoredState.h"

void NimbraProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    bringWaitingProgramForward();
    stateGuard.save (destData);
}

void NimbraProcessor::writeLiveState (juce::MemoryBlock& destination)
{
    auto state = apvts.copyState();
    auto name = presetName.get();
    auto program = currentProgram.load();

    // A program the host asked for that still waits for the message thread is saved as it will
    // load: the project then holds what is heard from then on.
    const auto waiting = pendingProgram.peekRequest();
    const auto list = presets();
    if (juce::isPositiveAndBelow (waiting.index, (int) list.size()))
    {
        const auto& preset = list[(size_t) waiting.index];
        forEachLoadedValue (preset, waiting.askedAt, [&state] (juce::RangedAudioParameter& parameter, float normalised)
        {
            // The plain value the parameter takes from the normalised one it will be given.
            state.getChildWithProperty ("id", parameter.paramID)
                .setProperty ("value", parameter.convertFrom0to1 (normalised), nullptr);
        });
        name = preset.name;
        program = waiting.index;
    }

    state.setProperty (presetNameKey, name.substring (0, longestSavedPresetName), nullptr);
    state.setProperty (programKey, program, nullptr);

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destination);
}

void NimbraProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Hosts may restore from more than one thread at once: each restore lands whole, one at a time.
    std::unique_lock<std::mutex> restoreInProgress (restoreLock);

    // Read by our own reader only: the block comes from outside and may be anything.
    auto restored = restoredState (data, sizeInBytes, apvts.state.getType(), getParameters());
    if (! restored)
        return;

    {
        // A program change still waiting would load its preset over the restored values.
        const BoundedLock restoring (programLock, longestWaitForLoadMs);
        pendingProgram.take();
        const StateSaveGuard::Change change (stateGuard);
        const ParameterChangeStamps::OwnChanges restoredValuesAreOurs;

        presetName.set (restored->presetName);
        currentProgram = restored->program;
        apvts.replaceState (restored->tree);

        for (auto* parameter : restored->returnedToDefault)
            parameter->setValueNotifyingHost (parameter->getDefaultValue());
    }

    // The editor's refresh may run right here, on the message thread: never under a lock.
    restoreInProgress.unlock();
    notifyUi (onPresetChanged);
}

void NimbraProcessor::notifyUi (std::function<void()>& callback)
{
    const auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager != nullptr && messageManager->isThisTheMessageThread())
    {
        if (callback)
            callback();
        return;
    }

    // Off the message thread the editor may be setting the member right now: look at it only once
    // the message arrives.
    postToMessageThread ([target = &callback] (NimbraProcessor&)
    {
        if (*target)
            (*target)();
    });
}

void NimbraProcessor::postToMessageThread (std::function<void (NimbraProcessor&)> work)
{
    juce::MessageManager::callAsync ([processor = juce::WeakReference<NimbraProcessor> (this), work = std::move (work)]
    {
        if (auto* stillHere = processor.get())
            work (*stillHere);
    });
}

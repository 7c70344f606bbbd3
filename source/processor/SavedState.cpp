// The state block the host keeps with its project, and the editor's refresh after it changes.

#include "BoundedLock.h"
#include "NimbraProcessor.h"
#include "RestoredState.h"

void NimbraProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // A host that saves straight after changing the program saves, and sees, that program's values.
    finishWaitingProgram();
    const BoundedLock noPresetHalfLoaded (programLock, longestWaitForLoadMs);
    auto state = apvts.copyState();
    state.setProperty (presetNameKey, presetName.get().substring (0, longestSavedPresetName), nullptr);
    state.setProperty (programKey, currentProgram.load(), nullptr);

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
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
    // the message arrives, and only while this processor still exists.
    juce::MessageManager::callAsync ([processor = juce::WeakReference<NimbraProcessor> (this), target = &callback]
    {
        if (processor != nullptr && *target)
            (*target)();
    });
}

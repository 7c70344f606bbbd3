// The state block the host keeps with its project, and the editor's refresh after it changes.

#include "NimbraProcessor.h"
#include "RestoredState.h"

void NimbraProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    bringWaitingProgramForward();
    stateChanges.save (destData);
}

void NimbraProcessor::writeStateBlock (const juce::ValueTree& tree, const juce::String& name, int program,
                                       juce::MemoryBlock& destination)
{
    auto state = tree.createCopy();
    state.setProperty (presetNameKey, name.substring (0, longestSavedPresetName), nullptr);
    state.setProperty (programKey, program, nullptr);

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destination);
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
    const auto programs = hostPrograms();
    if (const auto [preset, index] = programs.presetIn (list, waiting.index); preset != nullptr)
    {
        forEachLoadedValue (*preset, waiting.askedAt, [&state] (juce::RangedAudioParameter& parameter, float normalised)
        {
            // The plain value the parameter takes from the normalised one it will be given.
            state.getChildWithProperty ("id", parameter.paramID)
                .setProperty ("value", parameter.convertFrom0to1 (normalised), nullptr);
        });
        name = preset->name;
        program = index;
    }

    writeStateBlock (state, name, program, destination);
}

void NimbraProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Read by our own reader only: the block comes from outside and may be anything.
    auto restored = restoredState (data, sizeInBytes, stateType, getParameters());
    if (! restored)
        return;

    auto restore = std::make_shared<StateChanges::Restore>();
    writeStateBlock (restored->tree, restored->presetName, restored->program, restore->state);
    restore->land = [this, state = std::make_shared<const RestoredState> (std::move (*restored))]
    {
        landRestore (*state);
    };

    // A program change asked for before the restore would load its preset over the restored values.
    pendingProgram.take();
    stateChanges.restore (std::move (restore), longestWaitForChangeMs);
}

void NimbraProcessor::landRestore (const RestoredState& restored)
{
    const ParameterChangeStamps::OwnChanges restoredValuesAreOurs;

    presetName.set (restored.presetName);
    currentProgram = restored.program;
    apvts.replaceState (restored.tree);

    for (auto* parameter : restored.returnedToDefault)
        parameter->setValueNotifyingHost (parameter->getDefaultValue());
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

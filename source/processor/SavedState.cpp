// The state block the host keeps with its project, and the editor's refresh after it changes.

#include "NimbraProcessor.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
const juce::Identifier presetNameKey { "presetName" };
const juce::Identifier programKey { "program" };
const juce::Identifier paramType { "PARAM" };
const juce::Identifier idKey { "id" };
const juce::Identifier valueKey { "value" };

// Far beyond any preset list, far from where program arithmetic could overflow.
constexpr int lowestStoredProgram = -1;
constexpr int highestStoredProgram = 1 << 20;

/** The stored program index as an int that is safe to count with; junk becomes 0. */
int storedProgram (const juce::var& stored)
{
    const double value = stored.toString().getDoubleValue();
    if (! std::isfinite (value))
        return 0;
    return static_cast<int> (std::clamp (value, static_cast<double> (lowestStoredProgram),
                                         static_cast<double> (highestStoredProgram)));
}

bool isUsableValue (const juce::var& stored)
{
    if (stored.isVoid())
        return false;
    const double value = stored;
    return std::isfinite (value) && std::abs (value) <= std::numeric_limits<float>::max();
}

/** Gives every parameter that the restored tree leaves out, or holds as a non-number, its default
    there, before the tree goes live; returns those parameters so the host can be told. */
juce::Array<juce::RangedAudioParameter*> fillInDefaults (juce::ValueTree& state, juce::AudioProcessor& processor)
{
    juce::Array<juce::RangedAudioParameter*> returnedToDefault;

    for (auto* parameter : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr)
            continue;

        auto child = state.getChildWithProperty (idKey, ranged->paramID);
        if (! child.isValid())
        {
            child = juce::ValueTree (paramType);
            child.setProperty (idKey, ranged->paramID, nullptr);
            state.appendChild (child, nullptr);
        }
        else if (isUsableValue (child.getProperty (valueKey)))
        {
            continue;
        }

        child.setProperty (valueKey, ranged->convertFrom0to1 (ranged->getDefaultValue()), nullptr);
        returnedToDefault.add (ranged);
    }
    return returnedToDefault;
}
} // namespace

void NimbraProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = apvts.copyState();
    state.setProperty (presetNameKey, presetName.get(), nullptr);
    state.setProperty (programKey, currentProgram.load(), nullptr);

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void NimbraProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr)
        return;

    // Hosts may restore from more than one thread at once: each restore lands whole, one at a time.
    std::unique_lock<std::mutex> restoreInProgress (restoreLock);

    const auto xml = getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr)
        return;

    auto state = juce::ValueTree::fromXml (*xml);
    if (! state.isValid() || ! state.hasType (apvts.state.getType()))
        return;

    presetName.set (state.getProperty (presetNameKey, "Init").toString());
    currentProgram = storedProgram (state.getProperty (programKey, 0));
    state.removeProperty (presetNameKey, nullptr);
    state.removeProperty (programKey, nullptr);

    const auto returnedToDefault = fillInDefaults (state, *this);
    apvts.replaceState (state);

    for (auto* parameter : returnedToDefault)
        parameter->setValueNotifyingHost (parameter->getDefaultValue());

    // The editor's refresh may run right here, on the message thread: never under the lock.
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

// The preset operations of the processor: the list, loading a preset and saving the user's own.

#include "NimbraProcessor.h"
#include "ParamSpecs.h"
#include "PresetFiles.h"
#include "PresetFormat.h"
#include "PresetLibrary.h"
#include "ValidText.h"

#include <algorithm>

juce::File NimbraProcessor::userPresetFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Tarvix/Nimbra/Presets");
}

void NimbraProcessor::setPresetFolder (const juce::File& folder)
{
    presetFolder = folder;
    scanUserPresets();
}

PresetList NimbraProcessor::presets() const
{
    return PresetList::atomicLoad (presetList);
}

void NimbraProcessor::publishPresets (std::vector<PresetEntry> entries)
{
    const auto count = static_cast<int> (entries.size());
    PresetList::atomicStore (presetList, PresetList (std::move (entries)));
    presetCount = count;
}

void NimbraProcessor::loadFactoryPresets()
{
    const auto current = presets();
    std::vector<PresetEntry> entries (current.begin(), current.end());
    for (auto& entry : readFactoryPresets())
        entries.push_back (std::move (entry));
    publishPresets (std::move (entries));
}

void NimbraProcessor::scanUserPresets()
{
    std::vector<PresetEntry> entries;
    for (const auto& entry : presets())
        if (entry.factory)
            entries.push_back (entry);

    for (auto& entry : readUserPresets (presetFolder))
        entries.push_back (std::move (entry));
    publishPresets (std::move (entries));
}

void NimbraProcessor::loadPreset (int index)
{
    loadProgram (index, true);
}

void NimbraProcessor::loadProgram (int index, bool tellHostOfProgram)
{
    // A choice made from inside another load (a host's answer to one of its values) waits for it.
    if (loadingProgram)
    {
        pendingProgram.request (index, changeStamps.now());
        return;
    }

    {
        const juce::ScopedValueSetter<bool> loading (loadingProgram, true);
        const juce::ScopedLock loadingAlone (programLock);
        const auto list = presets();
        if (! juce::isPositiveAndBelow (index, (int) list.size()))
            return;

        pendingProgram.take(); // this choice is newer than any program change still waiting
        const StateSaveGuard::Change change (stateGuard);
        applyPreset (list[(size_t) index], index, sparesNothing);
    }

    if (tellHostOfProgram)
        postProgramReport();
    notifyUi (onPresetChanged);
}

void NimbraProcessor::applyPreset (const PresetEntry& preset, int index, std::uint64_t sparedAfter)
{
    // The load's own changes are no one's later change, should another program be asked for meanwhile.
    const ParameterChangeStamps::OwnChanges loading;

    currentProgram = index;
    forEachLoadedValue (preset, sparedAfter, [] (juce::RangedAudioParameter& parameter, float normalised)
    {
        parameter.setValueNotifyingHost (normalised);
    });
    presetName.set (preset.name);
}

void NimbraProcessor::forEachLoadedValue (const PresetEntry& preset, std::uint64_t sparedAfter,
                                          const std::function<void (juce::RangedAudioParameter&, float)>& use)
{
    // Every preset parameter is set, listed or not, so a preset never inherits the previous one's values.
    for (const auto& definition : paramSpecs())
    {
        if (definition.notInPresets)
            continue;

        if (auto* parameter = apvts.getParameter (definition.id))
        {
            if (changeStamps.changedSince (parameter->getParameterIndex(), sparedAfter))
                continue;
            const auto plain = parameter->getNormalisableRange().snapToLegalValue (presetValue (preset.data, definition));
            use (*parameter, parameter->convertTo0to1 (plain));
        }
    }
}

bool NimbraProcessor::saveUserPreset (const juce::String& typedName)
{
    // Typed or pasted text may not be valid UTF-8, which JUCE's strings read past the end of.
    const auto name = withValidUtf8 (typedName);
    const auto file = presetFileIn (presetFolder, name);
    if (file == juce::File())
        return false;

    presetFolder.createDirectory();

    std::vector<float> values;
    values.reserve (rawParams.size());
    for (const auto* raw : rawParams)
        values.push_back (raw->load());

    if (! replaceFileContent (file, userPresetText (name, values)))
        return false;

    scanUserPresets();

    {
        const StateSaveGuard::Change change (stateGuard);
        const auto list = presets();
        const auto saved = std::find_if (list.begin(), list.end(), [&file] (const PresetEntry& entry) {
            return ! entry.factory && entry.file == file;
        });
        if (saved != list.end())
            currentProgram = (int) std::distance (list.begin(), saved);

        presetName.set (name);
    }

    postProgramReport();
    notifyUi (onPresetChanged);
    return true;
}

// The preset operations of the processor: the list, loading a preset and saving the user's own.

#include "NimbraProcessor.h"
#include "ParamSpecs.h"
#include "PresetFiles.h"
#include "PresetFormat.h"
#include "PresetLibrary.h"
#include "ValidText.h"

#include <algorithm>

namespace
{
/** The list's preset at index, with that index; null outside the list. */
std::pair<const PresetEntry*, int> listPreset (const PresetList& list, int index)
{
    return { juce::isPositiveAndBelow (index, (int) list.size()) ? &list[(size_t) index] : nullptr, index };
}
} // namespace

juce::File NimbraProcessor::userPresetFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Tarvix/Nimbra/Presets");
}

void NimbraProcessor::setPresetFolder (const juce::File& folder)
{
    presetFolder = folder;
    scanUserPresets();
    giveTheHostItsPrograms();
}

void NimbraProcessor::giveTheHostItsPrograms()
{
    PresetList::atomicStore (presetsTheHostWasGiven, presets());
    hostProgramCount = hostPrograms().count();
}

PresetList NimbraProcessor::presets() const
{
    return PresetList::atomicLoad (presetList);
}

void NimbraProcessor::publishPresets (std::vector<PresetEntry> entries)
{
    PresetList::atomicStore (presetList, PresetList (std::move (entries)));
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
    loadProgram (index, false);
}

void NimbraProcessor::loadProgram (int index, bool fromHost)
{
    {
        const StateChanges::Change change (stateChanges);
        if (! change.began())
        {
            // Asked for from inside another change (a host's answer to one of its values): it
            // follows that change.
            if (fromHost)
                pendingProgram.request (index, changeStamps.now());
            else
                postToMessageThread ([index] (NimbraProcessor& processor) { processor.loadPreset (index); });
            return;
        }

        const auto list = presets();
        const auto programs = hostPrograms();
        const auto [preset, listIndex] = fromHost ? programs.presetIn (list, index)
                                                  : listPreset (list, index);
        if (preset == nullptr)
            return;

        pendingProgram.take(); // this choice is newer than any program change still waiting
        applyPreset (*preset, listIndex, sparesNothing);
    }

    // The host knows a program it picked itself.
    if (! fromHost)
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

    {
        // The values saved and the name given them are one moment: no load or restore comes between.
        const StateChanges::Change change (stateChanges);
        if (! change.began())
            return false;

        presetFolder.createDirectory();

        std::vector<float> values;
        values.reserve (rawParams.size());
        for (const auto* raw : rawParams)
            values.push_back (raw->load());

        if (! replaceFileContent (file, userPresetText (name, values)))
            return false;

        scanUserPresets();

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

// The preset operations of the processor: the list, loading a preset and saving the user's own.

#include "NimbraProcessor.h"
#include "ParamSpecs.h"
#include "PresetFiles.h"
#include "PresetFormat.h"
#include "PresetLibrary.h"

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

void NimbraProcessor::loadFactoryPresets()
{
    for (auto& entry : readFactoryPresets())
        presets.push_back (std::move (entry));
}

void NimbraProcessor::scanUserPresets()
{
    presets.erase (std::remove_if (presets.begin(), presets.end(),
                                   [] (const PresetEntry& entry) { return ! entry.factory; }),
                   presets.end());

    for (auto& entry : readUserPresets (presetFolder))
        presets.push_back (std::move (entry));
}

void NimbraProcessor::loadPreset (int index)
{
    const juce::ScopedLock loading (programLock);
    pendingProgram.take(); // this choice is newer than any program change still waiting
    applyPreset (index);
}

void NimbraProcessor::applyPreset (int index)
{
    if (! juce::isPositiveAndBelow (index, (int) presets.size()))
        return;

    currentProgram = index;
    const auto& preset = presets[(size_t) index];

    // Every preset parameter is set, listed or not, so a preset never inherits the previous one's values.
    for (const auto& definition : paramSpecs())
    {
        if (definition.notInPresets)
            continue;

        if (auto* parameter = apvts.getParameter (definition.id))
        {
            const auto& range = parameter->getNormalisableRange();
            const auto plain = range.snapToLegalValue (presetValue (preset.data, definition));
            parameter->setValueNotifyingHost (range.convertTo0to1 (plain));
        }
    }

    presetName.set (preset.name);
    reportProgramToHost();
    notifyUi (onPresetChanged);
}

bool NimbraProcessor::saveUserPreset (const juce::String& name)
{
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

    const auto saved = std::find_if (presets.begin(), presets.end(), [&file] (const PresetEntry& entry) {
        return ! entry.factory && entry.file == file;
    });
    if (saved != presets.end())
        currentProgram = (int) std::distance (presets.begin(), saved);

    presetName.set (name);
    reportProgramToHost();
    notifyUi (onPresetChanged);
    return true;
}

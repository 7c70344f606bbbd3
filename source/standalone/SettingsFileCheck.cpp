#include "SettingsFileCheck.h"

#include "RegularFile.h"
#include "SettingsFormats.h"
#include "XmlOutline.h"

#include <cstdio>

namespace
{
/** juce::MemoryBlock::fromBase64Encoding sizes the block by the number before the first '.', read
    as an int, before it decodes anything: "-1" or "4294967295" asks for all of memory. */
juce::String stateProblem (const SettingsValue& state)
{
    if (state.element)
        return "its filterState is not text";

    const int dot = state.value.indexOfChar ('.');
    if (dot < 0)
        return {}; // JUCE takes no state from it

    const auto count = state.value.substring (0, dot);
    if (count.isEmpty() || count.length() > 9 || ! count.containsOnly ("0123456789"))
        return "its filterState gives no plain byte count";

    // Each character after the '.' carries six bits at most.
    const auto characters = static_cast<juce::int64> (state.value.length() - dot - 1);
    if (count.getLargeIntValue() > (characters * 6 + 7) / 8)
        return "its filterState counts more bytes than it holds";
    return {};
}

/** JUCE's device manager reads each channel mask with juce::BigInteger::parseString, in time that
    grows with the square of its length, before the window shows. */
juce::String audioSetupProblem (const XmlStartTag& setup)
{
    for (const auto& [name, value] : setup.attributes)
        if ((name == "audioDeviceInChans" || name == "audioDeviceOutChans")
            && value.length() > SettingsBounds::longestChannelMask)
            return "its audioSetup's " + name + " masks more than " + juce::String (SettingsBounds::longestChannelMask) + " channels";
    return {};
}

/** JUCE parses a value as XML when it reads it as XML, and every value when it saves the file again. */
juce::String valueProblem (const SettingsValue& value)
{
    if (value.key == "filterState")
        if (const auto problem = stateProblem (value); problem.isNotEmpty())
            return problem;

    auto element = value.element;
    if (! element && value.value.trimStart().startsWithChar ('<'))
    {
        auto outline = XmlOutline::read (value.value.toStdString(), SettingsBounds::deepestNesting);
        if (outline.problem.isNotEmpty())
            return "its value \"" + value.key + "\" is " + outline.problem;
        element = std::move (outline.root);
    }

    if (value.key == "audioSetup" && element)
        return audioSetupProblem (*element);
    return {};
}
} // namespace

juce::String settingsFileProblem (const juce::File& file)
{
    if (! file.exists())
        return {};
    if (! isRegularFile (file))
        return "it is not a regular file";
    if (file.getSize() > static_cast<juce::int64> (SettingsBounds::largestFile))
        return "it is larger than " + juce::String (SettingsBounds::largestFile >> 20) + " MB";

    const auto bytes = readRegularFile (file, SettingsBounds::largestFile);
    if (! bytes)
        return "it could not be read whole";

    const auto read = readSettings (*bytes);
    if (read.problem.isNotEmpty())
        return read.problem;

    for (const auto& value : read.values)
        if (const auto problem = valueProblem (value); problem.isNotEmpty())
            return problem;
    return {};
}

bool setAsideUnusableSettingsFile (const juce::File& file)
{
    const auto problem = settingsFileProblem (file);
    if (problem.isEmpty())
        return true;

    const auto aside = file.getParentDirectory().getNonexistentChildFile (file.getFileName(), ".bad", true);
    const bool moved = file.moveFileTo (aside);
    if (moved)
        std::fprintf (stderr, "Nimbra: settings file %s moved to %s, as %s; starting on defaults\n",
                      file.getFullPathName().toRawUTF8(), aside.getFullPathName().toRawUTF8(), problem.toRawUTF8());
    else
        std::fprintf (stderr, "Nimbra: settings file %s not read, as %s, nor moved to %s; starting on defaults, which are not saved\n",
                      file.getFullPathName().toRawUTF8(), problem.toRawUTF8(), aside.getFullPathName().toRawUTF8());
    return moved;
}

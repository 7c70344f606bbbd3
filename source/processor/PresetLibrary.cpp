#include "PresetLibrary.h"

#include "BoundedJson.h"
#include "PresetResources.h"
#include "RegularFile.h"

#include <algorithm>

namespace
{
// Only files named like "p01_....json" are presets; anything else embedded beside them is not.
bool isFactoryPresetSymbol (const juce::String& symbol)
{
    return symbol.endsWith ("_json") && symbol.startsWithChar ('p')
           && symbol.substring (1, 3).containsOnly ("0123456789");
}

juce::String textProperty (const juce::var& document, const juce::Identifier& key, const juce::String& fallback)
{
    const auto* object = document.getDynamicObject();
    return object != nullptr && object->hasProperty (key) ? object->getProperty (key).toString() : fallback;
}

PresetEntry factoryEntry (const juce::String& symbol)
{
    int size = 0;
    const auto* bytes = getNamedPresetResource (symbol.toRawUTF8(), size);
    const auto text = bytes != nullptr ? juce::String::fromUTF8 (bytes, size) : juce::String();
    const auto document = juce::JSON::parse (text);

    return { textProperty (document, "name", symbol), textProperty (document, "category", {}), document, true, {} };
}
} // namespace

std::vector<PresetEntry> readFactoryPresets()
{
    juce::StringArray symbols;
    for (const auto& symbol : presetResourceNames())
        if (isFactoryPresetSymbol (symbol))
            symbols.add (symbol);
    symbols.sort (true);

    std::vector<PresetEntry> entries;
    for (const auto& symbol : symbols)
        entries.push_back (factoryEntry (symbol));
    return entries;
}

std::vector<PresetEntry> readUserPresets (const juce::File& folder)
{
    if (! folder.isDirectory())
        return {};

    auto files = folder.findChildFiles (juce::File::findFiles, false, "*.json");
    std::stable_sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b) {
        return a.getFullPathName().compareIgnoreCase (b.getFullPathName()) < 0;
    });

    std::vector<PresetEntry> entries;
    for (const auto& file : files)
    {
        const auto bytes = readRegularFile (file, largestUserPresetFile);
        if (! bytes)
            continue;

        const auto document = parseBoundedJson (*bytes);
        if (document.isObject()) // a JSON array counts too: it lists under its file name
            entries.push_back ({ textProperty (document, "name", file.getFileNameWithoutExtension()), "User",
                                 document, false, file });
    }
    return entries;
}

int neighbourPresetIndex (int current, int step, int count)
{
    if (count <= 0)
        return -1;
    if (current < 0 || current >= count)
        return step < 0 ? count - 1 : 0;

    // In 64 bits, so that no current or step near the int limits can overflow.
    const auto wrapped = ((juce::int64) current + step % count + count) % count;
    return (int) wrapped;
}

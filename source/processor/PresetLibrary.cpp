#include "PresetLibrary.h"

#include "BoundedJson.h"
#include "NativePath.h"
#include "PresetFormat.h"
#include "PresetResources.h"
#include "RegularFile.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>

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

/** True for a file name that "*.json" matches, in any case. */
template <typename Char>
bool hasJsonExtension (const std::basic_string<Char>& name)
{
    constexpr std::string_view extension (".json");
    if (name.size() < extension.size())
        return false;

    const auto tail = name.size() - extension.size();
    for (size_t i = 0; i < extension.size(); ++i)
    {
        const auto c = name[tail + i];
        const auto lower = c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
        if (lower != static_cast<Char> (extension[i]))
            return false;
    }
    return true;
}

/** The folder's "*.json" files, ordered by full path ignoring case. Listed by the standard library
    in the system's own spelling: JUCE's listing writes past its buffer for a name that is not UTF-8. */
std::vector<juce::File> jsonFilesIn (const juce::File& folder)
{
    std::vector<juce::File> files;
    std::error_code error;
    for (std::filesystem::directory_iterator item (nativePath (folder), error), end; ! error && item != end;
         item.increment (error))
    {
        if (hasJsonExtension (item->path().filename().native()))
            files.push_back (fileAt (item->path()));
    }

    std::stable_sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b) {
        return a.getFullPathName().compareIgnoreCase (b.getFullPathName()) < 0;
    });
    return files;
}

PresetEntry factoryEntry (const juce::String& symbol)
{
    int size = 0;
    const auto* bytes = getNamedPresetResource (symbol.toRawUTF8(), size);
    const auto text = bytes != nullptr ? juce::String::fromUTF8 (bytes, size) : juce::String();
    const auto document = juce::JSON::parse (text);

    return { presetNameIn (document, symbol), textProperty (document, "category", {}), document, true, {} };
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
    std::vector<PresetEntry> entries;
    for (const auto& file : jsonFilesIn (folder))
    {
        const auto bytes = readRegularFile (file, largestUserPresetFile);
        if (! bytes)
            continue;

        const auto document = parseBoundedJson (*bytes, isUsedByPresets);
        if (document.isObject()) // a JSON array counts too: it lists under its file name
            entries.push_back ({ presetNameIn (document, fileNameWithoutExtension (file)), "User",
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

/*
 * Turns the bytes of a settings file into its key and value pairs, or the reason they cannot be
 * read, choosing the format from the first four bytes in readSettings. Binary data goes to
 * readBinary; compressed data is inflated with a size cap and then read the same way; anything
 * else goes to readXml, which reads it through XmlOutline. Each reader stops at the first thing it
 * cannot accept and then returns only a problem, with no values.
 */
#include "SettingsFormats.h"

#include "Utf8.h"
#include "XmlOutline.h"

#include <optional>
#include <string>

namespace
{
const juce::String notSettings = "it is not a settings file";
const juce::String tooManyValues = "it holds more than " + juce::String (SettingsBounds::mostValues) + " values";

/** The zlib stream inflated, as JUCE's decompressor gives it; nothing once it passes `largest`. */
std::optional<std::string> inflated (std::string_view compressed, size_t largest)
{
    // false: the stream reads the caller's bytes in place, which outlive it within this function.
    juce::MemoryInputStream source (compressed.data(), compressed.size(), false);
    juce::GZIPDecompressorInputStream zlib (source);

    std::string text;
    char piece[16384];
    for (int got; (got = zlib.read (piece, static_cast<int> (sizeof (piece)))) > 0;)
    {
        text.append (piece, static_cast<size_t> (got));
        // Checked after each piece, so the text grows at most one piece past largest before the
        // read gives up.
        if (text.size() > largest)
            return std::nullopt;
    }
    return text;
}

/** The binary format after its magic: a 32-bit little-endian count, then that many pairs. */
SettingsRead readBinary (std::string_view data)
{
    if (data.size() < 4)
        return { {}, notSettings };

    // Read as signed: a count with its top bit set turns negative and is refused as not a settings
    // file, while a large positive one is refused as too many values.
    const auto count = static_cast<juce::int32> (juce::ByteOrder::littleEndianInt (data.data()));
    if (count > SettingsBounds::mostValues)
        return { {}, tooManyValues };
    if (count < 0)
        return { {}, notSettings };

    size_t at = 4;
    const auto nextString = [&data, &at] () -> std::optional<std::string_view>
    {
        // A string runs to the next zero byte and must be UTF-8; no zero before the end means the
        // count promised more strings than there are.
        const auto end = data.find ('\0', at);
        if (end == std::string_view::npos || ! isValidUtf8 (data.substr (at, end - at)))
            return std::nullopt;
        const auto text = data.substr (at, end - at);
        at = end + 1;
        return text;
    };

    SettingsRead read;
    for (int i = 0; i < count; ++i)
    {
        const auto key = nextString();
        const auto value = key ? nextString() : std::nullopt;
        // An empty key is refused, an empty value kept.
        if (! value || key->empty())
            return { {}, notSettings };

        read.values.push_back ({ juce::String::fromUTF8 (key->data(), static_cast<int> (key->size())),
                                 juce::String::fromUTF8 (value->data(), static_cast<int> (value->size())), std::nullopt });
    }

    // The count must match exactly: a count of 1 over "a\0b\0c\0" reads one pair and leaves bytes
    // behind, so the file is refused.
    if (at != data.size())
        return { {}, notSettings };
    return read;
}

SettingsRead readXml (std::string_view text)
{
    auto outline = XmlOutline::read (text, SettingsBounds::deepestNesting);
    if (outline.problem.isNotEmpty())
        return { {}, "it is " + outline.problem };
    if (outline.root.tag != "PROPERTIES")
        return { {}, notSettings };
    // Checked before any child is copied into the result.
    if (outline.children.size() > static_cast<size_t> (SettingsBounds::mostValues))
        return { {}, tooManyValues };

    SettingsRead read;
    for (auto& child : outline.children)
    {
        const auto* name = child.start.attribute ("name");
        if (child.start.tag != "VALUE" || name == nullptr || name->isEmpty())
            return { {}, notSettings };

        const auto* value = child.start.attribute ("val");
        // The value text is empty both when the child holds an element and when it has no "val".
        read.values.push_back ({ *name, child.firstElement || value == nullptr ? juce::String() : *value, std::move (child.firstElement) });
    }
    return read;
}
} // namespace

SettingsRead readSettings (std::string_view bytes)
{
    // Input shorter than four bytes gives a shorter magic, matches neither and is read as XML.
    const auto magic = bytes.substr (0, 4);
    if (magic == "PROP")
        return readBinary (bytes.substr (4));

    if (magic == "CPRP")
    {
        const auto text = inflated (bytes.substr (4), SettingsBounds::largestFile);
        if (! text)
            return { {}, "it inflates to more than " + juce::String (SettingsBounds::largestFile >> 20) + " MB" };
        return readBinary (*text);
    }

    return readXml (bytes);
}

#pragma once

// Saved states and preset files as an attacker would write them: each small, generated, named.

#include <juce_core/juce_core.h>

#include <string>
#include <string_view>
#include <vector>

namespace hostile
{
/** A state block around text: "VC2!", the text's length, the text and a zero byte. */
inline juce::MemoryBlock stateBlock (std::string_view text)
{
    const auto length = (juce::uint32) text.size();
    const juce::uint32 header[] { juce::ByteOrder::swapIfBigEndian ((juce::uint32) 0x21324356),
                                  juce::ByteOrder::swapIfBigEndian (length) };
    juce::MemoryBlock block (header, sizeof (header));
    block.append (text.data(), text.size());
    block.append ("", 1);
    return block;
}

inline std::string repeated (std::string_view piece, int times)
{
    std::string text;
    text.reserve (piece.size() * (size_t) times);
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

struct NamedInput
{
    std::string name;
    juce::MemoryBlock bytes;
};

/** State blocks that are not ours and must be refused whole. `realText` is the XML text of a real
    state, which several of them build on. */
inline std::vector<NamedInput> foreignStates (const std::string& realText)
{
    const auto beforeEnd = realText.substr (0, realText.rfind ("</Nimbra>"));
    const auto withChildren = [&beforeEnd] (const std::string& children) { return beforeEnd + children + "</Nimbra>"; };
    const auto withRootAttribute = [&realText] (const std::string& attribute)
    {
        auto text = realText;
        return text.insert (text.find ("<Nimbra") + 7, " " + attribute);
    };

    return {
        { "entity that expands itself", stateBlock (R"(<!DOCTYPE Nimbra [<!ENTITY a "x&a;">]><Nimbra presetName="&a;"/>)") },
        { "document type before a real state", stateBlock ("<!DOCTYPE Nimbra>" + realText) },
        { "attribute cut in a UTF-8 lead byte", stateBlock ("<a e=\"\xf6") },
        { "the same inside our root", stateBlock ("<Nimbra e=\"\xf6") },
        { "bytes that loop a parser", stateBlock ("<a p=\"2\xa6\xbb\x94") },
        { "the same inside our root", stateBlock ("<Nimbra program=\"2\xa6\xbb\x94") },
        { "overlong UTF-8 in a real state", stateBlock (withRootAttribute ("x=\"\xc0\xaf\"")) },
        { "surrogate in UTF-8", stateBlock (withRootAttribute ("x=\"\xed\xa0\x80\"")) },
        { "20,000 nested elements", stateBlock ("<Nimbra>" + repeated ("<a>", 20000) + repeated ("</a>", 20000) + "</Nimbra>") },
        { "a parameter holding an element", stateBlock (withChildren (R"(<PARAM id="size" value="300"><a/></PARAM>)")) },
        { "over the size bound", stateBlock (withChildren (repeated ("<Junk a=\"0123456789\"/>", 50000))) },
        { "a value longer than any of ours", stateBlock (withChildren ("<PARAM id=\"size\" value=\"1" + std::string (40, '0') + "\"/>")) },
        { "a program longer than any of ours", stateBlock (withRootAttribute ("program=\"" + std::string (40, '9') + "\"")) },
        { "a named entity", stateBlock (withRootAttribute ("presetName=\"&nbsp;\"")) },
        { "a character reference to 0", stateBlock (withRootAttribute ("presetName=\"&#0;\"")) },
        { "a comment", stateBlock (withChildren ("<!-- note -->")) },
        { "text between elements", stateBlock (withChildren ("words")) },
        { "CDATA", stateBlock (withChildren ("<![CDATA[x]]>")) },
        { "an instruction inside", stateBlock (withChildren ("<?do this?>")) },
        { "an unclosed root", stateBlock (beforeEnd) },
        { "a mismatched end tag", stateBlock (beforeEnd + "</Other>") },
        { "a second root", stateBlock (realText + "<Nimbra/>") },
    };
}

/** JSON nested `depth` levels deep, as arrays. */
inline std::string nestedJson (int depth)
{
    return repeated ("[", depth) + repeated ("]", depth);
}

/** A preset whose "params" object holds `count` keys. */
inline std::string presetWithKeys (int count)
{
    std::string text = R"({ "name": "Many keys", "params": {)";
    for (int i = 0; i < count; ++i)
        text += (i > 0 ? "," : "") + std::string ("\"k") + std::to_string (i) + "\":1";
    return text + "} }";
}
} // namespace hostile

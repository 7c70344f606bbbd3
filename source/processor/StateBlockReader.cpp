/*
 * Checks a block laid out by copyXmlToBinary and parses its text in one forward pass.
 * readStateBlock validates the header, length, size and UTF-8, and FlatXmlReader then walks the
 * text with XmlCursor. The accepted shape is an optional byte order mark, an optional leading
 * declaration, the root start tag, children that are empty or closed at once, the root's end tag,
 * and then only whitespace.
 */
#include "StateBlockReader.h"

#include "Utf8.h"
#include "XmlCursor.h"

#include <algorithm>
#include <string_view>

namespace
{
constexpr juce::uint32 xmlMagic = 0x21324356; // "VC2!"
// The header is four bytes of magic followed by four bytes of length.
constexpr size_t headerBytes = 8;

/** A one-pass reader of the flat document; every step either moves on or gives up. */
class FlatXmlReader : private XmlCursor
{
public:
    // A name that held a surrogate or a value beyond Unicode never costs a state its values.
    explicit FlatXmlReader (std::string_view textToRead) : XmlCursor (textToRead, UnusableReferences::replace) {}

    std::optional<StateDocument> read()
    {
        skip ("\xef\xbb\xbf"); // a byte order mark
        skipSpace();
        // A declaration is accepted only here at the start, and a malformed one refuses the block.
        if (skip ("<?xml") && ! skipDeclaration())
            return std::nullopt;
        skipSpace();

        StateDocument document;
        bool rootIsEmpty = false;
        if (! readStartTag (document.root, rootIsEmpty))
            return std::nullopt;

        if (! rootIsEmpty)
        {
            for (;;)
            {
                skipSpace();
                if (skip ("</"))
                {
                    // Any "</" at this level closes the root, and readEndTag refuses a name that
                    // differs from the root's tag.
                    if (! readEndTag (document.root.tag))
                        return std::nullopt;
                    break;
                }

                StateElement child;
                bool childIsEmpty = false;
                if (! readStartTag (child, childIsEmpty))
                    return std::nullopt;

                // Our children never hold anything: only their end tag may follow.
                if (! childIsEmpty)
                {
                    skipSpace();
                    if (! skip ("</") || ! readEndTag (child.tag))
                        return std::nullopt;
                }
                document.children.push_back (std::move (child));
            }
        }

        skipSpace();
        // Anything left after the root closes, such as a second element, refuses the block.
        if (position != text.size())
            return std::nullopt;
        return document;
    }
};
} // namespace

std::optional<StateDocument> readStateBlock (const void* data, int sizeInBytes)
{
    // At least one text byte must follow the header, so a block of exactly 8 bytes is refused.
    if (data == nullptr || sizeInBytes <= static_cast<int> (headerBytes))
        return std::nullopt;

    const auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != xmlMagic)
        return std::nullopt;

    // The length is read unsigned and then taken as signed, so a header value above 0x7FFFFFFF
    // turns negative and is refused.
    const auto length = static_cast<juce::int32> (juce::ByteOrder::littleEndianInt (bytes + 4));
    if (length <= 0)
        return std::nullopt;

    // If the header claims 1000 bytes but the block is 108 bytes long, only the 100 bytes that
    // arrived are read.
    const auto available = std::min (static_cast<size_t> (sizeInBytes) - headerBytes, static_cast<size_t> (length));
    std::string_view text (bytes + headerBytes, available);
    // When there is no zero byte, find returns npos and substr keeps the whole text.
    text = text.substr (0, text.find ('\0'));

    if (text.size() > largestStateText || ! isValidUtf8 (text))
        return std::nullopt;

    return FlatXmlReader (text).read();
}

#pragma once

#include "XmlCursor.h"

#include <optional>
#include <vector>

/** One element of a saved state: its tag and its attributes in document order. */
using StateElement = XmlStartTag;

/** A saved state in the one shape the processor writes: a root element whose children hold no
    elements of their own. */
struct StateDocument
{
    StateElement root;
    std::vector<StateElement> children;
};

/** The most XML text a state block may hold; the processor's own hold about 2 KB. */
constexpr size_t largestStateText = 1 << 20;

/** Reads a block laid out as juce::AudioProcessor::copyXmlToBinary writes it: "VC2!", the text's
    length (32-bit little-endian), the XML text, a zero byte. The text ends at the length, at the
    block's end or at a zero byte, whichever comes first.

    Only that flat shape is read, by this reader alone, so no general XML parser ever sees bytes from
    outside. Anything else is refused: a block of 8 bytes or fewer, another magic, a length of 0 or
    less, text over largestStateText, invalid UTF-8, a document type or any markup starting "<!",
    processing instructions other than a leading declaration, references other than XML's five and
    numeric ones, a reference to 0, text between elements, and elements nested inside the root's
    children. A numeric reference to a high surrogate followed by one to a low surrogate reads as
    their character; a lone surrogate or a value above U+10FFFF reads as U+FFFD. */
std::optional<StateDocument> readStateBlock (const void* data, int sizeInBytes);

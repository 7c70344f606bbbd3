#pragma once

#include "XmlCursor.h"

#include <optional>
#include <string_view>
#include <vector>

/** An XML document from outside, read far enough to judge it and by this reader alone: the root's
    start tag, and each child of the root with its start tag and that of its first element.

    Read without recursion, however deep the text nests. Only plain documents are read: UTF-8 with
    an optional byte order mark and XML declaration, elements, attributes (see XmlCursor) and white
    space between tags. Anything else is refused: text between tags, comments, CDATA, processing
    instructions, a document type, and elements nested more than `deepestNesting` deep. */
struct XmlOutline
{
    struct Child
    {
        XmlStartTag start;
        std::optional<XmlStartTag> firstElement; // none when it holds no elements
    };

    XmlStartTag root;
    std::vector<Child> children;
    juce::String problem; // why the text was refused ("not plain XML"); empty when it was read

    static XmlOutline read (std::string_view text, int deepestNesting);
};

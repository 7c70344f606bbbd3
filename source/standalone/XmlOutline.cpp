#include "XmlOutline.h"

#include "Utf8.h"

namespace
{
/** One pass over the text that keeps the open elements' tags on a stack of its own. */
class OutlineReader : private XmlCursor
{
public:
    OutlineReader (std::string_view textToRead, int deepest) : XmlCursor (textToRead), deepestNesting (deepest) {}

    XmlOutline read()
    {
        if (! isValidUtf8 (text))
            return refused ("not UTF-8");

        skip ("\xef\xbb\xbf"); // a byte order mark
        skipSpace();
        if (skip ("<?xml") && ! skipDeclaration())
            return refused ("not plain XML");
        skipSpace();

        bool isEmpty = false;
        if (! readStartTag (outline.root, isEmpty))
            return refused ("not plain XML");
        if (! isEmpty)
            open.push_back (outline.root.tag);

        while (! open.empty())
        {
            skipSpace();
            if (skip ("</"))
            {
                if (! readEndTag (open.back()))
                    return refused ("not plain XML");
                open.pop_back();
                continue;
            }

            if (static_cast<int> (open.size()) >= deepestNesting)
                return refused ("nested more than " + juce::String (deepestNesting) + " elements deep");

            XmlStartTag element;
            if (! readStartTag (element, isEmpty))
                return refused ("not plain XML");

            const bool childOfRoot = open.size() == 1;
            if (! isEmpty)
                open.push_back (element.tag);

            // Only the root's children are kept; of what lies below them, only the first element's start tag.
            if (childOfRoot)
                outline.children.push_back ({ std::move (element), std::nullopt });
            else if (auto& first = outline.children.back().firstElement; ! first)
                first = std::move (element);
        }

        skipSpace();
        if (! atEnd())
            return refused ("not plain XML");
        return std::move (outline);
    }

private:
    XmlOutline refused (const juce::String& problem)
    {
        outline.problem = problem;
        return std::move (outline);
    }

    const int deepestNesting;
    XmlOutline outline;
    std::vector<juce::String> open; // the tags of the elements not yet closed, outermost first
};
} // namespace

XmlOutline XmlOutline::read (std::string_view text, int deepestNesting)
{
    return OutlineReader (text, deepestNesting).read();
}

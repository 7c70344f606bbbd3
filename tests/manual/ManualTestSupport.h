#pragma once

// Helpers shared by the manual viewer's tests.
#include "Markdown.h"
#include "Theme.h"

#include <cctype>
#include <string>

namespace zr::manual::test
{
/** The colours the editor passes to the manual. */
inline Theme editorTheme()
{
    return { juce::Colour (0xff0c1013), juce::Colour (0xff131a1e), juce::Colour (0xffe6ebe8),
             juce::Colour (0xff92a19f), juce::Colour (0xfff3a27e), juce::Colour (0xff283439) };
}

/** Runs as text joined by "~", with {b:..}, {c:..} or {bc:..} around styled runs. */
inline juce::String describe (const std::vector<Run>& runs)
{
    juce::StringArray parts;

    for (const auto& run : runs)
    {
        const auto style = juce::String (run.bold ? "b" : "") + (run.code ? "c" : "");
        parts.add (style.isEmpty() ? run.text : "{" + style + ":" + run.text + "}");
    }

    return parts.joinIntoString ("~");
}

/** One block in a compact form: h1[..], p[..], li[..], ol7[..], quote[..], img(file|caption),
    table(cell|cell; cell|cell). */
inline juce::String describe (const Block& block)
{
    switch (block.kind)
    {
        case BlockKind::h1:        return "h1[" + describe (block.runs) + "]";
        case BlockKind::h2:        return "h2[" + describe (block.runs) + "]";
        case BlockKind::h3:        return "h3[" + describe (block.runs) + "]";
        case BlockKind::paragraph: return "p[" + describe (block.runs) + "]";
        case BlockKind::bullet:    return "li[" + describe (block.runs) + "]";
        case BlockKind::numbered:  return "ol" + juce::String (block.number) + "[" + describe (block.runs) + "]";
        case BlockKind::quote:     return "quote[" + describe (block.runs) + "]";
        case BlockKind::image:     return "img(" + block.image + "|" + block.caption + ")";
        case BlockKind::table:
        {
            juce::StringArray rows;

            for (const auto& row : block.rows)
            {
                juce::StringArray cells;

                for (const auto& cell : row)
                    cells.add (cell);

                rows.add (cells.joinIntoString ("|"));
            }

            return "table(" + rows.joinIntoString ("; ") + ")";
        }
    }

    return "?";
}

inline juce::String describe (const std::vector<Block>& blocks)
{
    juce::StringArray parts;

    for (const auto& block : blocks)
        parts.add (describe (block));

    return parts.joinIntoString (" / ");
}

/** A test name for GoogleTest: letters and digits kept, everything else an underscore. */
inline std::string identifierFrom (const char* text)
{
    std::string name (text);

    for (auto& c : name)
        if (! std::isalnum (static_cast<unsigned char> (c)))
            c = '_';

    return name;
}

inline juce::Image solidImage (int width, int height, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, width, height, false);
    image.clear (image.getBounds(), colour);
    return image;
}
} // namespace zr::manual::test

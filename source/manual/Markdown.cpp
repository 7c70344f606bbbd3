/*
 * Turns markdown text into a flat list of Blocks, one trimmed line at a time. parseMarkdown sorts
 * each line by its leading marker and sends the text of headings, paragraphs, items and quotes
 * through parseInline, which splits it into bold and code runs. Plain lines that follow each other
 * are joined with single spaces into one paragraph. That paragraph is flushed at a blank line, at
 * any marked line and at the end. A table is read whole by an inner loop that drops separator
 * rows, and the unnamed helpers build pictures, spot numbered items and split cells.
 */
#include "Markdown.h"

#include <limits>

namespace zr::manual
{
namespace
{
// Only kind and runs are set; number, image, caption and rows keep their defaults.
Block textBlock (BlockKind kind, const juce::String& text)
{
    Block block;
    block.kind = kind;
    block.runs = parseInline (text);
    return block;
}

// "![Knob](img/knob.png)" gives caption "Knob" and image "knob.png". Without "](" the caption is
// everything after "![" and the image stays empty.
Block imageBlock (const juce::String& line)
{
    const auto afterOpening = line.fromFirstOccurrenceOf ("![", false, false);
    const auto pathStart = line.indexOf ("](");

    Block block;
    block.kind = BlockKind::image;
    block.caption = afterOpening.upToFirstOccurrenceOf ("](", false, false);

    if (pathStart >= 0)
    {
        const auto rest = line.substring (pathStart + 2);
        // An unclosed path is taken whole. Otherwise it ends at the last ")", so a path that
        // contains ")" itself is kept intact.
        const auto path = rest.containsChar (')') ? rest.upToLastOccurrenceOf (")", false, false) : rest;
        block.image = path.fromLastOccurrenceOf ("/", false, false);
    }

    return block;
}

bool isAsciiDigit (juce::juce_wchar c) noexcept
{
    return c >= '0' && c <= '9';
}

// Needs a digit first, at least three characters, only digits before the first '.', and a space
// right after it. "12. Step" passes, but "1.5 mm" and "v1. x" do not and stay paragraph text.
bool isNumberedItem (const juce::String& line)
{
    if (line.length() < 3 || ! isAsciiDigit (line[0]))
        return false;

    const auto dot = line.indexOfChar ('.');
    return dot > 0
        && line.substring (0, dot).containsOnly ("0123456789")
        && line[dot + 1] == ' ';
}

int leadingNumber (const juce::String& line)
{
    // The digits are gathered in 64 bits and clamped to INT_MAX at each step. Since value never
    // exceeds INT_MAX, value * 10 + 9 always fits, so a long run of digits gives INT_MAX instead
    // of overflowing. For example, "007. x" gives 7.
    constexpr auto largest = static_cast<juce::int64> (std::numeric_limits<int>::max());
    juce::int64 value = 0;

    for (auto p = line.getCharPointer(); isAsciiDigit (*p); ++p)
        value = juce::jmin (largest, value * 10 + (*p - '0'));

    return static_cast<int> (value);
}

// Matches rows such as "|---|:--:|" that only mark alignment. parseMarkdown drops them, so they
// never count as a row.
bool isTableSeparator (const juce::String& line)
{
    return line.containsOnly ("|-: ");
}

std::vector<juce::String> tableCells (const juce::String& line)
{
    // The caller only passes lines starting with '|', so dropping the first character removes that
    // bar. For example, "| a | b |" becomes " a | b " and splits into "a" and "b". A bar inside
    // code text splits a cell too.
    auto inner = line.substring (1);

    if (inner.endsWithChar ('|'))
        inner = inner.dropLastCharacters (1);

    std::vector<juce::String> cells;
    int start = 0;

    for (;;)
    {
        const auto bar = inner.indexOfChar (start, '|');
        cells.push_back (inner.substring (start, bar < 0 ? inner.length() : bar).trim());

        if (bar < 0)
            return cells;

        start = bar + 1;
    }
}
} // namespace

std::vector<Block> parseMarkdown (const juce::String& markdown)
{
    juce::StringArray lines;
    // addLines splits at every line break, so "\r\n" and "\n" texts give the same lines.
    lines.addLines (markdown);

    std::vector<Block> blocks;
    juce::String paragraph;

    // Joined lines are trimmed once more before the check, so a paragraph made only of spaces
    // never becomes a block.
    const auto flushParagraph = [&]
    {
        const auto text = paragraph.trim();

        if (text.isNotEmpty())
            blocks.push_back (textBlock (BlockKind::paragraph, text));

        paragraph.clear();
    };

    for (int i = 0; i < lines.size(); ++i)
    {
        // Lines are trimmed first, so an indented marker such as "  - item" is still recognised.
        const auto line = lines[i].trim();

        if (line.isEmpty())
        {
            flushParagraph();
            continue;
        }

        const auto startsWith = [&line] (const char* marker) { return line.startsWith (marker); };

        // A plain text line extends the paragraph; every other kind ends it first.
        if (! (startsWith ("### ") || startsWith ("## ") || startsWith ("# ") || startsWith ("![")
               || startsWith ("> ") || startsWith ("- ") || isNumberedItem (line) || startsWith ("|")))
        {
            if (paragraph.isNotEmpty())
                paragraph << ' ';

            paragraph << line;
            continue;
        }

        flushParagraph();

        if (startsWith ("### "))
            blocks.push_back (textBlock (BlockKind::h3, line.substring (4)));
        else if (startsWith ("## "))
            blocks.push_back (textBlock (BlockKind::h2, line.substring (3)));
        else if (startsWith ("# "))
            blocks.push_back (textBlock (BlockKind::h1, line.substring (2)));
        else if (startsWith ("!["))
            blocks.push_back (imageBlock (line));
        else if (startsWith ("> "))
            blocks.push_back (textBlock (BlockKind::quote, line.substring (2)));
        else if (startsWith ("- "))
            blocks.push_back (textBlock (BlockKind::bullet, line.substring (2)));
        else if (isNumberedItem (line))
        {
            // The item text starts after the first ". ", and its number is the written one. A list
            // may therefore start at any number and skip numbers.
            auto item = textBlock (BlockKind::numbered, line.fromFirstOccurrenceOf (". ", false, false));
            item.number = leadingNumber (line);
            blocks.push_back (std::move (item));
        }
        else
        {
            Block table;
            table.kind = BlockKind::table;

            // The current line starts with '|', so this loop reads at least one row. It leaves i
            // on the first line that does not start with '|'.
            for (; i < lines.size() && lines[i].trim().startsWithChar ('|'); ++i)
            {
                const auto row = lines[i].trim();

                if (! isTableSeparator (row))
                    table.rows.push_back (tableCells (row));
            }

            --i; // the line after the table is classified afresh
            blocks.push_back (std::move (table));
        }
    }

    // A paragraph still open at the end of the text becomes the last block.
    flushParagraph();
    return blocks;
}

// Markers toggle styles: "**" switches bold everywhere except inside code, where it is literal
// text, and a backtick switches code. For example, "Set **Mix** to `0.5`" gives "Set ", bold
// "Mix", " to " and code "0.5". An unclosed marker styles the rest of the text, and a run left
// empty between markers, as in "****", is never emitted.
std::vector<Run> parseInline (const juce::String& text)
{
    std::vector<Run> runs;
    juce::String current;
    bool bold = false;
    bool code = false;

    const auto emit = [&]
    {
        if (current.isNotEmpty())
            runs.push_back ({ current, bold, code });

        current.clear();
    };

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = *p;

        if (! code && c == '*' && p[1] == '*')
        {
            emit();
            bold = ! bold;
            p += 2;
        }
        else if (c == '`')
        {
            emit();
            code = ! code;
            ++p;
        }
        else
        {
            current += c;
            ++p;
        }
    }

    emit();
    return runs;
}
} // namespace zr::manual

#pragma once

#include <juce_core/juce_core.h>
#include <vector>

// The small markdown subset the manual is written in, parsed into a flat list of blocks.
namespace zr::manual
{
/** The kind of a block. The values are fixed: the view and the page test them by number. */
enum class BlockKind
{
    h1 = 0,
    h2 = 1,
    h3 = 2,
    paragraph = 3,
    bullet = 4,
    numbered = 5,
    image = 6,
    table = 7,
    quote = 8
};

/** One stretch of inline text with one style; the markers themselves never appear in it. */
struct Run
{
    juce::String text;
    bool bold = false;
    bool code = false;
};

/** One block of a page, in document order. */
struct Block
{
    BlockKind kind = BlockKind::paragraph;

    /** The text of headings, paragraphs, items and quotes; empty for pictures and tables. */
    std::vector<Run> runs;

    /** The number written in front of a numbered item; 0 for every other kind. */
    int number = 0;

    /** For a picture: its file name (after the last "/" of its path) and its alt text. */
    juce::String image;
    juce::String caption;

    /** For a table: the trimmed cells row by row, header first. Cells keep their inline markers. */
    std::vector<std::vector<juce::String>> rows;
};

/** True for h1, h2 and h3. */
inline bool isHeading (BlockKind kind) noexcept
{
    return kind == BlockKind::h1 || kind == BlockKind::h2 || kind == BlockKind::h3;
}

/** Splits a markdown text into blocks. Never fails: anything unrecognised is paragraph text. */
std::vector<Block> parseMarkdown (const juce::String& markdown);

/** Splits one block's text at its "**" (bold) and backtick (code) markers. */
std::vector<Run> parseInline (const juce::String& text);
} // namespace zr::manual

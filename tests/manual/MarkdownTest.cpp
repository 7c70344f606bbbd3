/*
 * Checks the markdown parser and the inline styler with no UI involved. A table of named cases
 * feeds a parameterized test that compares describe()'s compact text form of parseMarkdown's
 * blocks with an expected string. The cases cover paragraphs, headings, bullets, quotes, numbered
 * items, inline bold and code, tables and pictures. Separate tests check that each block kind
 * leaves the other kinds' fields at their empty defaults, and that parseInline drops its markers
 * and handles multi-byte UTF-8 text.
 */
#include "Markdown.h"
#include "ManualTestSupport.h"

#include <gtest/gtest.h>

using zr::manual::parseInline;
using zr::manual::parseMarkdown;
using zr::manual::test::describe;

namespace
{
// One parser case: a name that also names the generated test, the markdown input and the expected
// describe() string, where an empty string means no blocks; tables read table(cell|cell; next row)
// and pictures img(file|caption).
struct ParseCase
{
    const char* name;
    const char* markdown;
    const char* blocks;
};

// Blocks are written as kind[runs] separated by " / "; runs are separated by "~", with {b:..} for
// bold, {c:..} for code and {bc:..} for both (see describe()).
const ParseCase parseCases[] = {
    // Paragraphs and line breaks
    { "empty text", "", "" },
    { "blank lines only", "\n  \n\t\n\n", "" },
    { "lines join with one space", "one\ntwo", "p[one two]" },
    { "blank line splits", "one\n\ntwo", "p[one] / p[two]" },
    { "line of spaces splits", "one\n   \ntwo", "p[one] / p[two]" },
    { "CR LF and lone CR are breaks", "one\r\ntwo\rthree", "p[one two three]" },
    { "lines are trimmed before joining", "  one  \n\ttwo", "p[one two]" },

    // A paragraph ends at any other block without a blank line
    { "paragraph then h1", "text\n# Head", "p[text] / h1[Head]" },
    { "paragraph then h2", "text\n## Head", "p[text] / h2[Head]" },
    { "paragraph then h3", "text\n### Head", "p[text] / h3[Head]" },
    { "paragraph then bullet", "text\n- item", "p[text] / li[item]" },
    { "paragraph then numbered", "text\n1. item", "p[text] / ol1[item]" },
    { "paragraph then quote", "text\n> note", "p[text] / quote[note]" },
    { "paragraph then picture", "text\n![Cap](img/a.jpg)", "p[text] / img(a.jpg|Cap)" },
    { "paragraph then table", "text\n| a |", "p[text] / table(a)" },

    // Headings
    { "three levels", "# One\n## Two\n### Three", "h1[One] / h2[Two] / h3[Three]" },
    { "text after the marker is not trimmed again", "#  Two spaces", "h1[ Two spaces]" },
    { "four hashes are text", "#### four", "p[#### four]" },
    { "hash without space is text", "#letter", "p[#letter]" },
    { "hashes alone are text", "###", "p[###]" },
    { "heading with inline styles", "## The **Simple** page", "h2[The ~{b:Simple}~ page]" },

    // Bullets and quotes
    { "only dash space makes a bullet", "-dash\n* star\n+ plus", "p[-dash * star + plus]" },
    { "indented bullet is flat", "- a\n    - b", "li[a] / li[b]" },
    { "one block per bullet line", "- a\n- b", "li[a] / li[b]" },
    { "one block per quote line", "> a\n> b", "quote[a] / quote[b]" },
    { "quote text may begin with a dash", "> - dash", "quote[- dash]" },

    // Numbered items
    { "numbers are kept as written", "1. one\n7. seven", "ol1[one] / ol7[seven]" },
    { "leading zeros vanish", "007. bond", "ol7[bond]" },
    { "huge number is capped", "99999999999. big", "ol2147483647[big]" },
    { "decimal number is text", "3.5 apples", "p[3.5 apples]" },
    { "digit and dot alone is text", "1.", "p[1.]" },
    { "non-digit before the dot is text", "1a. x", "p[1a. x]" },
    { "no space after the dot is text", "1.x y", "p[1.x y]" },

    // Inline styles across lines and blocks
    { "bold spans two lines with the space inside", "a **bold\nspan** b", "p[a ~{b:bold span}~ b]" },
    { "unclosed bold ends with its block", "**open\n\nnext", "p[{b:open}] / p[next]" },
    { "two backticks give no run", "a``b", "p[a~b]" },
    { "bold marker inside code is text", "`a **b** c`", "p[{c:a **b** c}]" },
    { "code inside bold has both flags", "**bold `code` more**", "p[{b:bold }~{bc:code}~{b: more}]" },
    { "single asterisk is text", "a * b", "p[a * b]" },

    // Tables
    { "bar alone is an empty table", "|", "table()" },
    { "separators only give no rows", "|---|:-:|\n| - |", "table()" },
    { "header and rows", "| A | B |\n|---|---|\n| 1 | 2 |", "table(A|B; 1|2)" },
    { "closing bar is optional", "| a | b\n| a | b |", "table(a|b; a|b)" },
    { "two closing bars leave an empty cell", "| a | b ||", "table(a|b|)" },
    { "empty cells stay", "|a||b|", "table(a||b)" },
    { "cells keep their markers", "| **A** | `x` |", "table(**A**|`x`)" },
    { "rows may differ in length", "| a |\n| a | b | c |", "table(a; a|b|c)" },
    { "line after a table is classified afresh", "| a |\ntext\n| b |", "table(a) / p[text] / table(b)" },
    { "indented table lines belong to the table", "| a |\n  | b |", "table(a; b)" },

    // Pictures
    { "picture keeps the last path part", "![Cap](img/sub/pic.jpg)", "img(pic.jpg|Cap)" },
    { "text after the last paren is dropped", "![Cap](img/a.jpg) trailing", "img(a.jpg|Cap)" },
    { "path without a closing paren", "![Cap](img/a.jpg", "img(a.jpg|Cap)" },
    { "picture without a path", "![only caption", "img(|only caption)" },
    { "caption is not parsed inline", "![A **b**](x.jpg)", "img(x.jpg|A **b**)" },
    { "empty caption", "![](x.jpg)", "img(x.jpg|)" },
};

// Empty fixture: TEST_P needs a TestWithParam subclass that fixes the parameter type.
class ParseMarkdown : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P (ParseMarkdown, YieldsTheExpectedBlocks)
{
    const auto& c = GetParam();
    // The raw markdown is streamed into the failure message so it shows next to the mismatch.
    EXPECT_EQ (describe (parseMarkdown (c.markdown)).toStdString(), c.blocks) << c.markdown;
}

// gtest accepts only letters, digits and underscores in parameter names, so each readable case
// name goes through identifierFrom to form the suffix shown in test output.
INSTANTIATE_TEST_SUITE_P (Cases, ParseMarkdown, ::testing::ValuesIn (parseCases),
                          [] (const auto& testCase) { return zr::manual::test::identifierFrom (testCase.param.name); });

TEST (ParseMarkdownFields, UnusedFieldsStayEmpty)
{
    // A numbered item, a picture, a table and a paragraph, separated by blank lines, give exactly
    // four blocks in that order.
    const auto blocks = parseMarkdown ("1. item\n\n![Cap](img/a.jpg)\n\n| a |\n\ntext");
    ASSERT_EQ (blocks.size(), 4u);

    // Each block sets only its own fields: number is 0 where no item number exists, and image,
    // caption, rows and runs stay empty where they do not belong.
    EXPECT_EQ (blocks[0].number, 1);
    EXPECT_TRUE (blocks[0].image.isEmpty() && blocks[0].caption.isEmpty() && blocks[0].rows.empty());

    EXPECT_TRUE (blocks[1].runs.empty());
    EXPECT_EQ (blocks[1].number, 0);

    EXPECT_TRUE (blocks[2].runs.empty());
    EXPECT_TRUE (blocks[2].image.isEmpty());

    EXPECT_EQ (blocks[3].number, 0);
    EXPECT_TRUE (blocks[3].rows.empty());
}

TEST (ParseInline, MarkersNeverReachTheRuns)
{
    // Inputs that are empty or made only of markers must never yield an empty run or one holding a
    // backtick; when a text yields no runs the inner loop simply checks nothing.
    for (const auto* text : { "", "**", "``", "****", "` `", "**a**`b`" })
        for (const auto& run : parseInline (text))
        {
            EXPECT_FALSE (run.text.isEmpty()) << text;
            EXPECT_FALSE (run.text.contains ("`")) << text;
        }
}

TEST (ParseInline, HandlesNonAsciiText)
{
    // Multi-byte UTF-8 characters around bold and code still give four runs (plain, bold, plain,
    // code), with the plain texts kept unchanged.
    const auto runs = parseInline (juce::String::fromUTF8 ("Qu\xc3\xa9 **es** \xe2\x80\x94 `x`"));
    ASSERT_EQ (runs.size(), 4u);
    EXPECT_EQ (runs[0].text, juce::String::fromUTF8 ("Qu\xc3\xa9 "));
    EXPECT_TRUE (runs[1].bold);
    EXPECT_EQ (runs[2].text, juce::String::fromUTF8 (" \xe2\x80\x94 "));
    EXPECT_TRUE (runs[3].code);
}
} // namespace

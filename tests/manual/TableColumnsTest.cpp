// Table columns of the real manual: every word fits its column, at every page width.
#include "EmbeddedResources.h"
#include "ManualTestSupport.h"
#include "Page.h"

#include <gtest/gtest.h>

using zr::manual::Block;
using zr::manual::BlockKind;
using zr::manual::Page;

namespace
{
std::vector<Block> tablesOf (const juce::String& fileName)
{
    const auto file = zr::manual::findResource (fileName);
    std::vector<Block> tables;

    for (auto& block : zr::manual::parseMarkdown (juce::String::fromUTF8 (file.data, file.size)))
        if (block.kind == BlockKind::table)
            tables.push_back (std::move (block));

    return tables;
}

Block tableWithCell (const std::vector<Block>& tables, const juce::String& cell)
{
    for (const auto& table : tables)
        for (const auto& row : table.rows)
            if (std::find (row.begin(), row.end(), cell) != row.end())
                return table;

    throw std::runtime_error ("no table holds " + cell.toStdString());
}

// The cell padding: text wraps 16 px narrower than its column.
constexpr float cellPadding = 16.0f;

class TableColumnsTest : public ::testing::Test
{
protected:
    /** Where a cell's text, laid out in its column, reaches past the space it may use: 0 if nowhere. */
    float overflowOf (const juce::String& cell, float columnWidth, bool header) const
    {
        const auto layout = page.cellLayout (cell, columnWidth, header, theme.text);
        float overflow = 0.0f;

        for (int i = 0; i < layout.getNumLines(); ++i)
            overflow = juce::jmax (overflow, layout.getLine (i).getLineBoundsX().getEnd() - (columnWidth - cellPadding));

        return overflow;
    }

    int linesOf (const juce::String& cell, float columnWidth, bool header) const
    {
        return page.cellLayout (cell, columnWidth, header, theme.text).getNumLines();
    }

    const zr::manual::Theme theme = zr::manual::test::editorTheme();
    Page page { theme, [] (const juce::String&) { return juce::Image(); } };
};

TEST_F (TableColumnsTest, EveryCellOfBothManualsFitsItsColumn)
{
    // The full column and the column of a small window.
    for (const auto* fileName : { "en.md", "es.md" })
        for (const auto tableWidth : { 760.0f, 428.0f })
            for (const auto& table : tablesOf (fileName))
            {
                const auto widths = Page::columnWidths (table, tableWidth);

                for (size_t i = 0; i < table.rows.size(); ++i)
                    for (size_t j = 0; j < table.rows[i].size(); ++j)
                        EXPECT_LE (overflowOf (table.rows[i][j], widths[j], i == 0), 0.01f)
                            << fileName << " at " << tableWidth << ": \"" << table.rows[i][j] << "\"";
            }
}

TEST_F (TableColumnsTest, ShortCellsAndNumbersWithUnitsStayOnOneLine)
{
    struct Case
    {
        const char* fileName;
        const char* cell;
        bool header;
    };

    const Case cases[] = {
        { "en.md", "Category", true }, { "es.md", "Categoría", true },
        { "en.md", "Shimmer", false }, { "es.md", "Shimmer", false },
        { "en.md", "+0.05 x", false }, { "es.md", "+0.05 x", false },
    };

    for (const auto& c : cases)
    {
        const auto cell = juce::String::fromUTF8 (c.cell);
        const auto table = tableWithCell (tablesOf (c.fileName), cell);
        const auto widths = Page::columnWidths (table, 760.0f);

        EXPECT_EQ (linesOf (cell, widths[0], c.header), 1) << c.fileName << ": " << cell;
    }
}

TEST_F (TableColumnsTest, WeightsShareWhatTheNarrowestColumnsLeave)
{
    const auto presets = tableWithCell (tablesOf ("en.md"), "Category");
    const auto widths = Page::columnWidths (presets, 760.0f);
    ASSERT_EQ (widths.size(), 3u);

    // The first column keeps just its widest word; the others split the rest by their weights,
    // the longest cell of each column counted up to 60 characters.
    const auto weightOf = [&presets] (size_t column)
    {
        int longest = 1;

        for (const auto& row : presets.rows)
            longest = juce::jmax (longest, juce::jmin (row[column].length(), 60));

        return (float) longest;
    };

    EXPECT_LE (overflowOf ("Category", widths[0], true), 0.0f);
    EXPECT_GT (overflowOf ("Category", widths[0] - 2.0f, true), 0.0f);
    EXPECT_NEAR (widths[0] + widths[1] + widths[2], 760.0f, 0.01f);
    EXPECT_NEAR (widths[1] / widths[2], weightOf (1) / weightOf (2), 0.001f);
}

TEST_F (TableColumnsTest, TooNarrowATableShrinksEveryColumnAndDrawsNothingOutsideIt)
{
    const auto presets = tableWithCell (tablesOf ("es.md"), juce::String::fromUTF8 ("Categoría"));

    for (const auto tableWidth : { 120.0f, 0.0f, -20.0f })
    {
        const auto widths = Page::columnWidths (presets, tableWidth);
        float total = 0.0f;

        for (auto width : widths)
        {
            EXPECT_GE (width, 0.0f) << tableWidth;
            total += width;
        }

        EXPECT_NEAR (total, juce::jmax (tableWidth, 0.0f), 0.01f);
    }

    // A page 192 px wide has a column of 120 px: words too long for it are cut at their column.
    page.blocks = { presets };
    page.layout (192);
    juce::Image image (juce::Image::ARGB, page.getWidth(), page.getHeight(), true);
    juce::Graphics g (image);
    page.paint (g);

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 36 + 120 + 1; x < image.getWidth(); ++x)
            ASSERT_EQ (image.getPixelAt (x, y), theme.background) << x << ", " << y;
}
} // namespace

// Tables of the page: column weights, row heights and drawing.
#include "Page.h"

#include <cmath>
#include <numeric>

namespace zr::manual
{
namespace
{
constexpr float cellFontSize = 14.0f;
constexpr float cellPaddingX = 8.0f;
constexpr float cellPaddingY = 7.0f;
constexpr int longestWeightedCell = 60;

/** The runs of a cell as the page draws them: a header cell is bold throughout. */
std::vector<Run> cellRuns (const juce::String& cell, bool header)
{
    auto runs = parseInline (cell);

    if (header)
        for (auto& run : runs)
            run.bold = true;

    return runs;
}

/** The width of the widest stretch of a cell that text layout never breaks, measured piece by
    piece as the layout measures it. A word of one character stays with the word before it, as a
    unit does with its number ("+0.05 x", "100 %"). */
float widestWord (const juce::String& cell, bool header)
{
    float widest = 0.0f, word = 0.0f, previousWord = 0.0f, space = 0.0f;
    int wordLength = 0;

    const auto endWord = [&]
    {
        if (wordLength == 0)
            return;

        const auto unbreakable = wordLength == 1 && previousWord > 0.0f ? previousWord + space + word : word;
        widest = juce::jmax (widest, unbreakable);
        previousWord = word;
        word = 0.0f;
        space = 0.0f;
        wordLength = 0;
    };

    for (const auto& run : cellRuns (cell, header))
    {
        const auto font = Page::fontFor (run, cellFontSize, false);
        auto text = run.text;

        while (text.isNotEmpty())
        {
            const auto isSpace = juce::CharacterFunctions::isWhitespace (text[0]);
            auto length = 1;

            while (length < text.length() && juce::CharacterFunctions::isWhitespace (text[length]) == isSpace)
                ++length;

            const auto pieceWidth = font.getStringWidthFloat (text.substring (0, length));

            if (isSpace)
            {
                endWord();
                space += pieceWidth;
            }
            else
            {
                word += pieceWidth;
                wordLength += length;
            }

            text = text.substring (length);
        }
    }

    endWord();
    return widest;
}

/** The narrowest width of each column: its widest word in any row, plus the cell padding. */
std::vector<float> narrowestColumns (const Block& table, size_t columns)
{
    std::vector<float> narrowest (columns, 2.0f * cellPaddingX);

    for (size_t i = 0; i < table.rows.size(); ++i)
        for (size_t j = 0; j < table.rows[i].size(); ++j)
            narrowest[j] = juce::jmax (narrowest[j], std::ceil (widestWord (table.rows[i][j], i == 0)) + 2.0f * cellPaddingX);

    return narrowest;
}

/** Shares a width among columns by weight, raising every column that would fall below its
    narrowest width to that width and sharing the rest among the others. */
std::vector<float> shareByWeight (const std::vector<float>& weights, const std::vector<float>& narrowest, float width)
{
    const auto columns = weights.size();
    std::vector<float> widths (columns, 0.0f);
    std::vector<bool> atNarrowest (columns, false);

    for (bool raised = true; raised;)
    {
        raised = false;
        auto freeWidth = width;
        auto freeWeight = 0.0f;

        for (size_t j = 0; j < columns; ++j)
        {
            if (atNarrowest[j])
                freeWidth -= narrowest[j];
            else
                freeWeight += weights[j];
        }

        for (size_t j = 0; j < columns; ++j)
        {
            if (atNarrowest[j])
                continue;

            widths[j] = freeWidth * weights[j] / freeWeight;

            if (widths[j] < narrowest[j])
            {
                // A raised column leaves less for the others: share again without it.
                atNarrowest[j] = true;
                widths[j] = narrowest[j];
                raised = true;
            }
        }
    }

    return widths;
}
} // namespace

std::vector<float> Page::columnWidths (const Block& table, float tableWidth)
{
    size_t columns = 0;

    for (const auto& row : table.rows)
        columns = juce::jmax (columns, row.size());

    // Every column weighs at least 1, so a column of empty cells still gets a sliver.
    std::vector<float> weights (columns, 1.0f);

    for (const auto& row : table.rows)
        for (size_t j = 0; j < row.size(); ++j)
            weights[j] = juce::jmax (weights[j], (float) juce::jmin (row[j].length(), longestWeightedCell));

    const auto narrowest = narrowestColumns (table, columns);
    const auto narrowestTotal = std::accumulate (narrowest.begin(), narrowest.end(), 0.0f);

    if (narrowestTotal < tableWidth)
        return shareByWeight (weights, narrowest, tableWidth);

    // Too narrow for every word: the columns shrink alike and their cells are clipped to them.
    std::vector<float> widths;
    const auto available = juce::jmax (tableWidth, 0.0f);

    for (auto width : narrowest)
        widths.push_back (available * width / narrowestTotal);

    return widths;
}

juce::TextLayout Page::cellLayout (const juce::String& cell, float columnWidth, bool header, juce::Colour colour) const
{
    Block paragraph;
    paragraph.kind = BlockKind::paragraph;
    paragraph.runs = cellRuns (cell, header);

    return makeTextLayout (paragraph, cellFontSize, colour, columnWidth - 2.0f * cellPaddingX);
}

float Page::rowHeight (const std::vector<juce::String>& row, const std::vector<float>& widths, bool header) const
{
    float tallest = 0.0f;
    const auto cells = juce::jmin (row.size(), widths.size());

    for (size_t j = 0; j < cells; ++j)
        tallest = juce::jmax (tallest, cellLayout (row[j], widths[j], header, theme.text).getHeight());

    return tallest + 2.0f * cellPaddingY;
}

void Page::drawTable (juce::Graphics& g, const Block& table, float top, float tableWidth) const
{
    const auto widths = columnWidths (table, tableWidth);
    const auto bodyText = theme.text.withAlpha ((juce::uint8) 235);
    auto y = top;

    for (size_t i = 0; i < table.rows.size(); ++i)
    {
        const auto& row = table.rows[i];
        const auto header = i == 0;
        const auto height = rowHeight (row, widths, header);

        if (header)
        {
            g.setColour (theme.panel);
            g.fillRect (margin, y, tableWidth, height);
        }

        auto x = margin;
        const auto cells = juce::jmin (row.size(), widths.size());

        for (size_t j = 0; j < cells; ++j)
        {
            // Only a table too narrow for its words has text wider than a column: it is cut there.
            juce::Graphics::ScopedSaveState column (g);
            g.reduceClipRegion (juce::Rectangle<float> (x, y, widths[j], height).toNearestInt());

            cellLayout (row[j], widths[j], header, header ? theme.text : bodyText)
                .draw (g, { x + cellPaddingX, y + cellPaddingY, widths[j] - 2.0f * cellPaddingX, height });
            x += widths[j];
        }

        y += height;
        g.setColour (theme.rule);
        g.fillRect (margin, y - 1.0f, tableWidth, 1.0f);
    }
}
} // namespace zr::manual

// Tables of the page: column weights, row heights and drawing.
#include "Page.h"

namespace zr::manual
{
namespace
{
constexpr float cellFontSize = 14.0f;
constexpr float cellPaddingX = 8.0f;
constexpr float cellPaddingY = 7.0f;
constexpr int longestWeightedCell = 60;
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

    float total = 0.0f;

    for (auto weight : weights)
        total += weight;

    for (auto& weight : weights)
        weight = tableWidth * weight / total;

    return weights;
}

juce::TextLayout Page::cellLayout (const juce::String& cell, float columnWidth, bool header, juce::Colour colour) const
{
    Block paragraph;
    paragraph.kind = BlockKind::paragraph;
    paragraph.runs = parseInline (cell);

    if (header)
        for (auto& run : paragraph.runs)
            run.bold = true;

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

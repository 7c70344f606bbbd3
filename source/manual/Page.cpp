/*
 * Lays out and paints one page of blocks as a single column centred on nothing but a fixed left
 * margin. layout walks the blocks once, storing each block's top from blockHeight plus gapAfter,
 * and sizes the component to the total. paint then draws only the blocks whose span crosses the
 * clip, using those stored tops. Measuring and drawing share makeTextLayout, pictureFor and the
 * table helpers, so a block's drawn text wraps at the width it was measured at. Text layouts are
 * rebuilt on every measure and paint, not kept. After blocks change, layout must run again,
 * because paint skips any block without a stored top.
 */
#include "Page.h"

namespace zr::manual
{
namespace
{
constexpr float quoteFontSize = 15.0f;
constexpr float captionFontSize = 13.0f;
constexpr float bulletIndent = 22.0f;
// Bullet text starts at 58 and numbered text at 64, which is margin plus bulletIndent and margin
// plus numberIndent.
constexpr float numberIndent = 28.0f;
constexpr float quoteIndent = 28.0f;
// An h2 rule is drawn this far above the heading's top. blockHeight adds the same amount to the
// h2's height.
constexpr float h2RuleSpace = 14.0f;
constexpr float h2RuleClearance = 2.0f;
constexpr float quotePadding = 10.0f;
constexpr float pictureCaptionSpace = 10.0f;

// The space left below a block before the next one starts. The return after the switch is only
// reached for a value outside the enum.
float gapAfter (BlockKind kind) noexcept
{
    switch (kind)
    {
        case BlockKind::h1:        return 18.0f;
        case BlockKind::h2:        return 12.0f;
        case BlockKind::h3:        return 6.0f;
        case BlockKind::bullet:    return 6.0f;
        case BlockKind::numbered:  return 6.0f;
        case BlockKind::paragraph: return 16.0f;
        case BlockKind::image:     return 16.0f;
        case BlockKind::table:     return 16.0f;
        case BlockKind::quote:     return 16.0f;
    }

    return 16.0f;
}

/** Item and quote text areas never get a negative width, even on a page too narrow for a column. */
juce::Rectangle<float> textArea (float x, float top, float width, float height)
{
    return { x, top, juce::jmax (width, 0.0f), height };
}
} // namespace

Page::Page (Theme themeToUse, ImageProvider provider)
    : theme (themeToUse), imageFor (std::move (provider))
{
}

Page::~Page() = default;

// The margin is taken off both sides, and the result is capped at maxContentWidth. For example, a
// width of 800 gives 728, 1000 gives 760, and 60 gives -12.
float Page::contentWidthFor (float pageWidth) noexcept
{
    return juce::jmin (pageWidth - 2.0f * margin, maxContentWidth);
}

// Quotes use quoteFontSize and table cells use their own size, so the 16 returned for them here is
// not used for their text.
float Page::fontSizeFor (const Block& block)
{
    if (block.kind == BlockKind::h1) return 34.0f;
    if (block.kind == BlockKind::h2) return 25.0f;
    if (block.kind == BlockKind::h3) return 18.0f;
    return 16.0f;
}

// Code runs are monospaced at 92% of the size and never bold. Any other run in a heading is bold
// whether or not it is marked.
juce::Font Page::fontFor (const Run& run, float fontSize, bool heading)
{
    if (run.code)
        return juce::Font (juce::Font::getDefaultMonospacedFontName(), fontSize * 0.92f, juce::Font::plain);

    return juce::Font (fontSize, run.bold || heading ? juce::Font::bold : juce::Font::plain);
}

int Page::layout (int width)
{
    if (width <= 0)
        return 0;

    const auto contentWidth = contentWidthFor ((float) width);
    blockTops.clear();
    auto y = margin;

    // Starting here makes an h2 that comes first need only y >= 2, so the top margin of 36 still
    // decides its place.
    auto previousBottom = -h2RuleSpace;

    for (const auto& block : blocks)
    {
        // An h2's rule sits above its text: after a short gap (a list, an h3) the heading moves
        // down so the rule never crosses the block before it.
        if (block.kind == BlockKind::h2)
            y = juce::jmax (y, previousBottom + h2RuleSpace + h2RuleClearance);

        blockTops.push_back (y);
        previousBottom = y + blockHeight (block, contentWidth);
        y = previousBottom + gapAfter (block.kind);
    }

    // y already includes the top margin and every block's gap, and the bottom margin is added as a
    // whole number of pixels.
    contentHeight = (int) y + (int) margin;
    // Only width and height change. The position given by the viewport stays.
    setBounds (getX(), getY(), width, contentHeight);
    return contentHeight;
}

juce::TextLayout Page::makeTextLayout (const Block& block, float fontSize, juce::Colour colour, float wrapWidth) const
{
    const auto heading = isHeading (block.kind);

    juce::AttributedString text;
    // Headings get 2 px between lines, while other text gets 45% of its size, for example 7.2 px
    // at 16.
    text.setLineSpacing (heading ? 2.0f : fontSize * 0.45f);

    for (const auto& run : block.runs)
        text.append (run.text, fontFor (run, fontSize, heading), run.code ? theme.accent : colour);

    juce::TextLayout layout;
    layout.createLayout (text, wrapWidth);
    return layout;
}

juce::TextLayout Page::makeCaptionLayout (const juce::String& caption, juce::Colour colour, float wrapWidth)
{
    juce::AttributedString text;
    text.setLineSpacing (3.0f);
    text.append (caption, juce::Font (captionFontSize), colour);

    juce::TextLayout layout;
    layout.createLayout (text, wrapWidth);
    return layout;
}

Page::PictureArea Page::pictureFor (const Block& block, float contentWidth) const
{
    // The provider is called again on every measure and paint. An invalid image leaves width and
    // height at 0.
    PictureArea area { imageFor (block.image) };

    if (area.image.isValid())
    {
        // On a column of no width the picture shrinks to nothing rather than turning negative.
        area.width = juce::jlimit (0.0f, (float) area.image.getWidth(), contentWidth);
        area.height = (float) area.image.getHeight() * area.width / (float) area.image.getWidth();
    }

    return area;
}

float Page::blockHeight (const Block& block, float contentWidth) const
{
    const auto textHeight = [&] (float fontSize, float wrapWidth)
    {
        return makeTextLayout (block, fontSize, theme.text, wrapWidth).getHeight();
    };

    switch (block.kind)
    {
        case BlockKind::h1:
        case BlockKind::h3:
        case BlockKind::paragraph:
            return textHeight (fontSizeFor (block), contentWidth);

        case BlockKind::h2:
            return textHeight (fontSizeFor (block), contentWidth) + h2RuleSpace;

        case BlockKind::bullet:
            return textHeight (fontSizeFor (block), contentWidth - bulletIndent);

        case BlockKind::numbered:
            return textHeight (fontSizeFor (block), contentWidth - numberIndent);

        case BlockKind::quote:
            return textHeight (quoteFontSize, contentWidth - quoteIndent) + 2.0f * quotePadding;

        case BlockKind::image:
        {
            const auto picture = pictureFor (block, contentWidth);

            // A block whose picture is missing has no height, but layout still adds its gapAfter.
            if (! picture.image.isValid())
                return 0.0f;

            return picture.height + pictureCaptionSpace
                 + makeCaptionLayout (block.caption, theme.dim, contentWidth).getHeight();
        }

        case BlockKind::table:
        {
            // Rows are measured with the same column widths drawTable uses, and the first row is
            // measured as a bold header.
            const auto widths = columnWidths (block, contentWidth);
            float height = 0.0f;

            for (size_t i = 0; i < block.rows.size(); ++i)
                height += rowHeight (block.rows[i], widths, i == 0);

            return height;
        }
    }

    return 0.0f;
}

void Page::paint (juce::Graphics& g)
{
    g.fillAll (theme.background);

    const auto contentWidth = contentWidthFor ((float) getWidth());
    const auto clip = g.getClipBounds();
    const auto clipTop = (float) clip.getY();
    const auto clipBottom = (float) clip.getBottom();

    // Blocks without a top (replaced but not yet laid out) are skipped.
    const auto laidOut = juce::jmin (blocks.size(), blockTops.size());

    for (size_t i = 0; i < laidOut; ++i)
    {
        const auto& block = blocks[i];
        const auto top = blockTops[i];
        const auto height = blockHeight (block, contentWidth);

        if (top <= clipBottom && top + height >= clipTop)
            drawBlock (g, block, top, height, contentWidth);
    }
}

void Page::drawBlock (juce::Graphics& g, const Block& block, float top, float height, float contentWidth) const
{
    const auto fontSize = fontSizeFor (block);

    switch (block.kind)
    {
        case BlockKind::h1:
        case BlockKind::h2:
        case BlockKind::h3:
        case BlockKind::paragraph:
        {
            // h3 headings take the accent colour; h1, h2 and paragraphs use the text colour.
            const auto colour = block.kind == BlockKind::h3 ? theme.accent : theme.text;
            makeTextLayout (block, fontSize, colour, contentWidth).draw (g, textArea (margin, top, contentWidth, height));

            if (block.kind == BlockKind::h2)
            {
                g.setColour (theme.rule);
                // The rule is one pixel high and spans the column. layout has already pushed the
                // heading down so this line stays at least 2 px below the block above.
                g.fillRect (margin, top - h2RuleSpace, contentWidth, 1.0f);
            }
            break;
        }

        case BlockKind::bullet:
        {
            g.setColour (theme.accent);
            // The 5 px dot is drawn at a fixed x of 40, 9 px below the item's top, beside the
            // first line of text.
            g.fillEllipse (40.0f, top + 9.0f, 5.0f, 5.0f);

            const auto wrap = contentWidth - bulletIndent;
            makeTextLayout (block, fontSize, theme.text, wrap).draw (g, textArea (58.0f, top, wrap, height));
            break;
        }

        case BlockKind::numbered:
        {
            g.setColour (theme.accent);
            g.setFont (juce::Font (15.0f, juce::Font::bold));
            // The number is drawn as written, with a dot after it, in a 24 x 22 box at the margin.
            // Text that does not fit is shortened with an ellipsis.
            g.drawText (juce::String (block.number) + ".", juce::Rectangle<float> (margin, top, 24.0f, 22.0f),
                        juce::Justification::topLeft, true);

            const auto wrap = contentWidth - numberIndent;
            makeTextLayout (block, fontSize, theme.text, wrap).draw (g, textArea (64.0f, top, wrap, height));
            break;
        }

        case BlockKind::quote:
        {
            g.setColour (theme.panel);
            // The panel fills the block's whole height, which already includes quotePadding above
            // and below the text. A 3 px accent bar runs down its left edge.
            g.fillRoundedRectangle (margin, top, contentWidth, height, 6.0f);
            g.setColour (theme.accent);
            g.fillRect (margin, top, 3.0f, height);

            const auto wrap = contentWidth - quoteIndent;
            const auto area = textArea (54.0f, top + quotePadding, juce::jmax (wrap, 0.0f) - 4.0f,
                                        juce::jmax (height - 2.0f * quotePadding, 0.0f));
            makeTextLayout (block, quoteFontSize, theme.text, wrap).draw (g, area);
            break;
        }

        case BlockKind::image:
        {
            const auto picture = pictureFor (block, contentWidth);

            if (! picture.image.isValid())
                break;

            const juce::Rectangle<float> frame (margin, top, picture.width, picture.height);
            // The frame already has the scaled size, so stretching keeps the aspect ratio. A 1 px
            // rule colour border is drawn on top.
            g.drawImage (picture.image, frame, juce::RectanglePlacement::stretchToFit);
            g.setColour (theme.rule);
            g.drawRect (frame, 1.0f);

            makeCaptionLayout (block.caption, theme.dim, contentWidth)
                .draw (g, { margin, top + picture.height + 6.0f, contentWidth, 40.0f });
            break;
        }

        case BlockKind::table:
            // The table spans the full column width, and its rows start at the block's top.
            drawTable (g, block, top, contentWidth);
            break;
    }
}
} // namespace zr::manual

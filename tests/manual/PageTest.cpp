/*
 * Checks how Page lays markdown blocks out and paints them: the fixture parses markdown into
 * page.blocks, calls layout for a width, then reads contentHeight, blockTops and bounds, or paints
 * into an image of those bounds and samples pixels. The cases pin down the geometry behind the
 * expected numbers: a 36 px margin above and below, a content column of the page width less 72
 * capped at 760, and a gap after each block that depends on its kind. Pictures come from an
 * in-memory map through a provider that also counts its calls.
 */
#include "Page.h"
#include "ManualTestSupport.h"

#include <gtest/gtest.h>
#include <cmath>
#include <map>

using zr::manual::Block;
using zr::manual::BlockKind;
using zr::manual::Page;
using zr::manual::parseMarkdown;

namespace
{
// A page over in-memory pictures; a name it does not hold gives an invalid image.
class PageTest : public ::testing::Test
{
protected:
    // The provider captures this and looks the name up at call time, so pictures added in a test
    // body after construction are still found; every call counts, found or not.
    PageTest()
        : page (theme, [this] (const juce::String& name)
                {
                    ++pictureRequests;
                    const auto found = pictures.find (name);
                    return found != pictures.end() ? found->second : juce::Image();
                })
    {
    }

    // Replaces whatever blocks the page held, so layout works only from the new markdown; returns
    // the integer page height layout reports.
    int layOut (const juce::String& markdown, int width)
    {
        page.blocks = parseMarkdown (markdown);
        return page.layout (width);
    }

    // Sized from the bounds the last layout set, so it must follow layOut or layout; the image
    // starts fully transparent and paint fills it.
    juce::Image render()
    {
        juce::Image image (juce::Image::ARGB, page.getWidth(), page.getHeight(), true);
        juce::Graphics g (image);
        page.paint (g);
        return image;
    }

    // Height of the block's text alone at the given font size and wrap width: the reference that
    // blockHeight cases add their extras to.
    float textHeight (const Block& block, float fontSize, float wrap) const
    {
        return page.makeTextLayout (block, fontSize, theme.text, wrap).getHeight();
    }

    // Declared before page, as are pictures and pictureRequests, so all three exist before page is
    // constructed from them and the provider reads them.
    const zr::manual::Theme theme = zr::manual::test::editorTheme();
    std::map<juce::String, juce::Image> pictures;
    int pictureRequests = 0;
    Page page;
};

TEST_F (PageTest, EmptyPageIsTheTwoMarginsAndPaintsOnlyTheBackground)
{
    // 72 is the two 36 px margins with nothing between them; layout also sets the bounds to the
    // full width by that height.
    EXPECT_EQ (page.layout (1000), 72);
    EXPECT_EQ (page.contentHeight, 72);
    EXPECT_EQ (page.getBounds(), juce::Rectangle<int> (0, 0, 1000, 72));
    EXPECT_TRUE (page.blockTops.empty());

    const auto image = render();

    // Samples every 7th row and 13th column rather than all 72000 pixels.
    for (int y = 0; y < image.getHeight(); y += 7)
        for (int x = 0; x < image.getWidth(); x += 13)
            ASSERT_EQ (image.getPixelAt (x, y), theme.background);
}

TEST_F (PageTest, ContentColumnIsCappedAt760AndFollowsNarrowPages)
{
    // The column is the page width less 72, capped at 760: 500 gives 428, 72 gives 0, and 60 gives
    // -12, so contentWidthFor does not clamp at zero.
    const std::pair<float, float> cases[] = { { 1000.0f, 760.0f }, { 832.0f, 760.0f }, { 500.0f, 428.0f },
                                              { 72.0f, 0.0f }, { 60.0f, -12.0f } };

    for (const auto& [pageWidth, column] : cases)
        EXPECT_FLOAT_EQ (Page::contentWidthFor (pageWidth), column) << pageWidth;
}

TEST_F (PageTest, PicturesScaleDownToTheColumnButNeverUp)
{
    pictures["wide.jpg"] = zr::manual::test::solidImage (2000, 1000, juce::Colours::red);
    pictures["small.jpg"] = zr::manual::test::solidImage (200, 100, juce::Colours::red);

    struct Case
    {
        const char* markdown;
        int width;
        int height;
    };

    // With an empty caption a picture is its scaled height + 10; every block adds its gap of 16.
    const Case cases[] = {
        { "![](wide.jpg)", 1000, 36 + 380 + 10 + 16 + 36 },
        { "![](wide.jpg)", 500, 36 + 214 + 10 + 16 + 36 },
        { "![](small.jpg)", 1000, 36 + 100 + 10 + 16 + 36 },
        { "![](img/missing.jpg)", 1000, 36 + 0 + 16 + 36 },
        { "![no path at all", 1000, 36 + 0 + 16 + 36 },
    };

    // At width 1000 the 760 column scales the 2000x1000 picture to 380 high; at 500 the 428 column
    // gives 214. small.jpg keeps its 100 because it is narrower than the column, and a missing or
    // unparsed picture has height 0 and no 10 px caption space.
    for (const auto& c : cases)
        EXPECT_EQ (layOut (c.markdown, c.width), c.height) << c.markdown << " at " << c.width;
}

TEST_F (PageTest, CaptionSitsBelowThePictureAndAddsItsHeight)
{
    pictures["small.jpg"] = zr::manual::test::solidImage (200, 100, juce::Colours::red);
    // A non-empty caption adds its own layout height, in the dim colour and wrapped to the 760
    // column, below the 100 px picture and its 10 px space.
    layOut ("![A caption below](small.jpg)", 1000);

    const auto caption = Page::makeCaptionLayout ("A caption below", theme.dim, 760.0f).getHeight();
    EXPECT_GT (caption, 0.0f);
    EXPECT_FLOAT_EQ (page.blockHeight (page.blocks[0], 760.0f), 100.0f + 10.0f + caption);
}

TEST_F (PageTest, EveryBlockIsFollowedByTheGapOfItsKind)
{
    pictures["small.jpg"] = zr::manual::test::solidImage (200, 100, juce::Colours::red);

    // Headings shrink their gap with level (18, 12, 6), list items of both kinds take 6 and every
    // other kind 16; a paragraph is appended so there is a second top to measure the gap against.
    const std::pair<const char*, float> cases[] = {
        { "# Title", 18.0f },      { "## Section", 12.0f }, { "### Topic", 6.0f },
        { "Some text.", 16.0f },   { "- item", 6.0f },      { "12. item", 6.0f },
        { "> note", 16.0f },       { "![c](small.jpg)", 16.0f }, { "| a | b |", 16.0f },
    };

    for (const auto& [markdown, gap] : cases)
    {
        layOut (juce::String (markdown) + "\n\nnext", 1000);
        ASSERT_EQ (page.blockTops.size(), 2u) << markdown;
        EXPECT_FLOAT_EQ (page.blockTops[0], 36.0f) << markdown;
        EXPECT_FLOAT_EQ (page.blockTops[1] - page.blockTops[0], page.blockHeight (page.blocks[0], 760.0f) + gap)
            << markdown;
    }
}

TEST_F (PageTest, BlockHeightsFollowTheTextOfTheirKind)
{
    // One block of each text kind, in the order of the expected rows; a single newline separates
    // them.
    const auto blocks = parseMarkdown ("# T\n## T\n### T\nT\n- T\n1. T\n> T");

    // Bullet text wraps 22 px narrower than the column and numbered text 28 px; the h2 adds 14 px
    // for its rule above the text, and the quote is set at 15 px in a 732 wrap with 20 px of
    // padding.
    const struct
    {
        float fontSize, wrap, extra;
    } expected[] = { { 34, 760, 0 }, { 25, 760, 14 }, { 18, 760, 0 }, { 16, 760, 0 },
                     { 16, 738, 0 }, { 16, 732, 0 }, { 15, 732, 20 } };

    ASSERT_EQ (blocks.size(), std::size (expected));

    for (size_t i = 0; i < blocks.size(); ++i)
    {
        const auto text = textHeight (blocks[i], expected[i].fontSize, expected[i].wrap);
        EXPECT_GT (text, 0.0f) << i;
        EXPECT_FLOAT_EQ (page.blockHeight (blocks[i], 760.0f), text + expected[i].extra) << i;
    }

    // fontSizeFor gives 16 for the quote although its block height is measured at 15.
    EXPECT_FLOAT_EQ (Page::fontSizeFor (blocks[3]), 16.0f);
    EXPECT_FLOAT_EQ (Page::fontSizeFor (blocks[6]), 16.0f);
}

TEST_F (PageTest, SingleParagraphPageIsItsTextPlusGapAndMargins)
{
    const auto height = layOut ("One short line.", 1000);
    const auto text = textHeight (page.blocks[0], 16.0f, 760.0f);

    // The fractional top plus text plus gap is truncated before the bottom margin is added: a text
    // height of 19.5 gives (int) 71.5 + 36 = 107.
    EXPECT_EQ (height, (int) (36.0f + text + 16.0f) + 36);
    EXPECT_EQ (page.getHeight(), height);
}

TEST_F (PageTest, LongParagraphWrapsWithinTheColumn)
{
    const juce::String sentence ("Grains drift over the horizon like birds at dusk. ");
    // repeatedString is static, so sentence only names the call; twelve copies wrap to more lines
    // in the 428 column of a 500 px page than in the 760 column.
    layOut (sentence.repeatedString (sentence, 12), 1000);
    const auto wide = page.blockHeight (page.blocks[0], 760.0f);
    layOut (sentence.repeatedString (sentence, 12), 500);
    const auto narrow = page.blockHeight (page.blocks[0], 428.0f);

    EXPECT_GT (narrow, wide);
}

TEST_F (PageTest, LayoutAtNoWidthChangesNothing)
{
    const auto height = layOut ("# Title\n\ntext", 800);
    const auto tops = page.blockTops;

    // Zero and negative widths return 0 and leave contentHeight, blockTops and bounds as the last
    // real layout left them.
    EXPECT_EQ (page.layout (0), 0);
    EXPECT_EQ (page.layout (-5), 0);
    EXPECT_EQ (page.contentHeight, height);
    EXPECT_EQ (page.blockTops, tops);
    EXPECT_EQ (page.getBounds(), juce::Rectangle<int> (0, 0, 800, height));
}

TEST_F (PageTest, H2RuleLiesFourteenAboveItsText)
{
    layOut ("## Section", 1000);
    const auto image = render();

    // The h2 starts at 36, so its rule is at 36 - 14 = 22; it spans x 36 to 795 (36 + 760 = 796 is
    // outside) and is one pixel thick.
    for (int x : { 36, 100, 795 })
        EXPECT_EQ (image.getPixelAt (x, 22), theme.rule) << x;

    EXPECT_EQ (image.getPixelAt (35, 22), theme.background);
    EXPECT_EQ (image.getPixelAt (796, 22), theme.background);
    EXPECT_EQ (image.getPixelAt (100, 21), theme.background);
    EXPECT_EQ (image.getPixelAt (100, 23), theme.background);
}

TEST_F (PageTest, H2RuleClearsTheBlockBeforeIt)
{
    // Paragraphs leave room for the rule as they are; items and h3 headings would be crossed by it.
    const std::pair<const char*, float> cases[] = {
        { "Some text.", 16.0f }, { "- item", 16.0f }, { "3. item", 16.0f }, { "### Topic", 16.0f }, { "# Title", 18.0f },
    };

    for (const auto& [markdown, space] : cases)
    {
        // A single newline keeps the blocks adjacent; before an h2 the space is raised to 16 after
        // items and h3 headings, whose own gap is 6, while the h1's larger 18 is kept.
        layOut (juce::String (markdown) + "\n## Section", 1000);
        ASSERT_EQ (page.blockTops.size(), 2u) << markdown;
        const auto previousBottom = page.blockTops[0] + page.blockHeight (page.blocks[0], 760.0f);
        EXPECT_FLOAT_EQ (page.blockTops[1] - previousBottom, space) << markdown;

        const auto image = render();
        // The rule sits 14 px above the h2 top, which puts it inside the 16 px space and below the
        // previous block's bottom.
        const auto rule = (int) (page.blockTops[1] - 14.0f);
        EXPECT_EQ (image.getPixelAt (300, rule), theme.rule) << markdown;
        EXPECT_GT ((float) rule, previousBottom) << markdown;
    }
}

TEST_F (PageTest, QuoteBoxHasAnAccentBarOnAPanel)
{
    layOut ("> A short note.", 1000);
    const auto image = render();
    // Midline of the quote, which starts at the 36 px margin; the bar lies on the column's left
    // edge at x 37, and the panel fills the rest out to x 790 and 12 px above the midline.
    const auto middle = (int) (36.0f + page.blockHeight (page.blocks[0], 760.0f) / 2.0f);

    EXPECT_EQ (image.getPixelAt (37, middle), theme.accent);
    EXPECT_EQ (image.getPixelAt (45, middle - 12), theme.panel);
    EXPECT_EQ (image.getPixelAt (790, middle), theme.panel);
}

TEST_F (PageTest, PictureIsDrawnInItsFrame)
{
    pictures["small.jpg"] = zr::manual::test::solidImage (200, 100, juce::Colours::red);
    layOut ("![c](small.jpg)", 1000);
    const auto image = render();

    // The 200x100 picture sits at x 36 and y 36, so (136, 86) is its centre; the frame covers its
    // first and last columns, 36 and 235, and by x 240 the background shows.
    EXPECT_EQ (image.getPixelAt (136, 86), juce::Colour (juce::Colours::red));
    EXPECT_EQ (image.getPixelAt (36, 86), theme.rule);
    EXPECT_EQ (image.getPixelAt (235, 86), theme.rule);
    EXPECT_EQ (image.getPixelAt (240, 86), theme.background);
}

TEST_F (PageTest, ProviderIsAskedForEveryPictureInEveryPass)
{
    // Neither name is in the map, yet layout asks once for each picture.
    layOut ("![a](one.jpg)\n\n![b](two.jpg)", 1000);
    EXPECT_EQ (pictureRequests, 2);

    // Painting measures each block against the clip and then draws it.
    render();
    EXPECT_EQ (pictureRequests, 2 + 2 * 2);
}

TEST_F (PageTest, ColumnWidthsFollowTheLongestCellUpToSixtyCharacters)
{
    // Builds a table block directly so columnWidths is checked apart from the parser.
    const auto table = [] (std::vector<std::vector<juce::String>> rows)
    {
        Block block;
        block.kind = BlockKind::table;
        block.rows = std::move (rows);
        return block;
    };

    // Words short enough for any column: the weights alone decide.
    const juce::String ten ("0123 56789");
    const auto seventy = ten.repeatedString (ten, 7);

    // Weights are the longest cell length capped at 60: the 70-character cell counts as 60 against
    // 10, so 700 splits into 100 and 600.
    EXPECT_EQ (Page::columnWidths (table ({ { ten, seventy } }), 700.0f), (std::vector<float> { 100.0f, 600.0f }));
    // Empty cells still weigh 1 each, giving an even split.
    EXPECT_EQ (Page::columnWidths (table ({ { "", "" } }), 700.0f), (std::vector<float> { 350.0f, 350.0f }));
    // The widest row sets the column count, and each column takes its weight from the rows that
    // have a cell there: 1:2:3 of 600.
    EXPECT_EQ (Page::columnWidths (table ({ { "a" }, { "a", "bb", "ccc" } }), 600.0f),
               (std::vector<float> { 100.0f, 200.0f, 300.0f }));
    // Markup characters count in the length: **ab** weighs 6 and the empty cell 1, so 700 splits
    // into 600 and 100.
    EXPECT_EQ (Page::columnWidths (table ({ { "**ab**", "" } }), 700.0f), (std::vector<float> { 600.0f, 100.0f }));
    // No rows, or a row with no cells, gives no columns.
    EXPECT_TRUE (Page::columnWidths (table ({}), 700.0f).empty());
    EXPECT_TRUE (Page::columnWidths (table ({ {} }), 700.0f).empty());
}

TEST_F (PageTest, TableRowsAreTheirTallestCellPlusPadding)
{
    const auto widths = std::vector<float> { 200.0f, 200.0f };
    const auto shortCell = page.rowHeight ({ "x", "y" }, widths, false);
    const auto longCell = page.rowHeight ({ "x", juce::String ("word ").repeatedString ("word ", 30) }, widths, false);

    EXPECT_GT (shortCell, 14.0f);
    EXPECT_GT (longCell, shortCell);
    // 14 px is the row padding alone: a row of no cells, or cells with no column widths, adds no
    // text.
    EXPECT_FLOAT_EQ (page.rowHeight ({}, widths, false), 14.0f);
    EXPECT_FLOAT_EQ (page.rowHeight ({ "a", "b", "c" }, {}, false), 14.0f);

    layOut ("| a | b |\n|---|---|\n| 1 | 2 |", 1000);
    const auto columns = Page::columnWidths (page.blocks[0], 760.0f);
    // A table's height is the sum of its rows, the first measured as the header; the dashed
    // separator line adds no row.
    EXPECT_FLOAT_EQ (page.blockHeight (page.blocks[0], 760.0f),
                     page.rowHeight ({ "a", "b" }, columns, true) + page.rowHeight ({ "1", "2" }, columns, false));
}

// Row lines fall on fractional heights, so they are antialiased over two pixel rows: the row that
// the line covers most is nearer the rule colour than the colour beneath it.
bool showsLine (const juce::Image& image, int x, float lineTop, juce::Colour line, juce::Colour beneath)
{
    // Rounds to the nearest pixel row, the one the line covers most; distance is the sum of
    // absolute channel differences.
    const auto row = (int) std::floor (lineTop + 0.5f);
    const auto pixel = image.getPixelAt (x, row);
    const auto distance = [] (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen())
             + std::abs (a.getBlue() - b.getBlue());
    };

    return distance (pixel, line) < distance (pixel, beneath);
}

TEST_F (PageTest, FirstTableRowIsTheHeaderBand)
{
    // A lone row takes the header band just as a row followed by body rows does, so the first row
    // is the header whether or not a separator follows.
    for (const auto* markdown : { "| Only row |", "| Head | er |\n|---|---|\n| body | row |" })
    {
        layOut (markdown, 1000);
        const auto& table = page.blocks[0];
        const auto widths = Page::columnWidths (table, 760.0f);
        const auto header = page.rowHeight (table.rows[0], widths, true);
        const auto image = render();

        EXPECT_EQ (image.getPixelAt (37, 37), theme.panel) << markdown;
        EXPECT_EQ (image.getPixelAt (795, 37), theme.panel) << markdown;
        // The header's bottom line is drawn in its last pixel row, header - 1 below the 36 px top.
        EXPECT_TRUE (showsLine (image, 400, 36.0f + header - 1.0f, theme.rule, theme.panel)) << markdown;

        if (table.rows.size() > 1)
        {
            const auto body = page.rowHeight (table.rows[1], widths, false);
            // Two pixels into the body row the panel has given way to the page background.
            EXPECT_EQ (image.getPixelAt (37, 36 + (int) header + 2), theme.background);
            EXPECT_TRUE (showsLine (image, 400, 36.0f + header + body - 1.0f, theme.rule, theme.background));
        }
    }
}

TEST_F (PageTest, TableWithoutRowsHasNoHeight)
{
    // A lone pipe parses to a table with no rows: zero height, but it still takes its 16 px gap,
    // so the page is 36 + 16 + 36 = 88.
    layOut ("|", 1000);
    EXPECT_FLOAT_EQ (page.blockHeight (page.blocks[0], 760.0f), 0.0f);
    EXPECT_EQ (page.contentHeight, 36 + 16 + 36);
}

TEST_F (PageTest, TooNarrowPageStillLaysOutAndPaintsEveryKind)
{
    pictures["small.jpg"] = zr::manual::test::solidImage (200, 100, juce::Colours::red);
    // At 60 px the column is -12; every kind, including the 123. item and the picture, must still
    // get a top and paint without failing.
    const auto height = layOut ("# T\n## T\n### T\ntext\n- a\n123. b\n> q\n![c](small.jpg)\n| a | b |", 60);

    EXPECT_GT (height, 72);
    EXPECT_EQ (page.blockTops.size(), page.blocks.size());
    render();
}

TEST_F (PageTest, BlocksWithoutTopsAreSkipped)
{
    layOut ("text", 400);
    // blockTops keeps its one entry from the previous layout while blocks now holds three, so
    // paint must draw only blocks that have a top.
    page.blocks = parseMarkdown ("# one\n# two\n# three");
    render(); // must not read tops that do not exist
}
} // namespace

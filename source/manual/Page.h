#pragma once

#include "Markdown.h"
#include "Theme.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <vector>

namespace zr::manual
{
/** Gives the picture for a file name; an invalid image means there is none. */
using ImageProvider = std::function<juce::Image (const juce::String& fileName)>;

/** One parsed manual text laid out as a single tall page, shown inside the view's viewport. */
class Page final : public juce::Component
{
public:
    static constexpr float margin = 36.0f;
    static constexpr float maxContentWidth = 760.0f;

    /** The provider is required: it is called for every picture in every layout and paint. */
    Page (Theme theme, ImageProvider imageFor);
    ~Page() override;

    /** Lays the blocks out at a page width, takes that width and the height found, and returns the
        height. A width of 0 or less changes nothing and returns 0. */
    int layout (int width);

    void paint (juce::Graphics&) override;

    /** The width of the text column on a page of the given width (0 or less on a very narrow page). */
    static float contentWidthFor (float pageWidth) noexcept;

    /** The height of one block in a text column of the given width, without the gap after it. */
    float blockHeight (const Block&, float contentWidth) const;

    juce::TextLayout makeTextLayout (const Block&, float fontSize, juce::Colour, float wrapWidth) const;
    static juce::TextLayout makeCaptionLayout (const juce::String& caption, juce::Colour, float wrapWidth);
    static float fontSizeFor (const Block&);

    /** The font of one run of a block's text at a font size; code runs are never bold. */
    static juce::Font fontFor (const Run&, float fontSize, bool heading);

    /** Column widths weighted by the longest cell text of each column (capped at 60 characters),
        none narrower than its widest word and the cell padding. A table too narrow for those
        minimums shrinks every column in proportion to its minimum. */
    static std::vector<float> columnWidths (const Block& table, float tableWidth);
    juce::TextLayout cellLayout (const juce::String& cell, float columnWidth, bool header, juce::Colour) const;
    float rowHeight (const std::vector<juce::String>& row, const std::vector<float>& columnWidths, bool header) const;
    void drawTable (juce::Graphics&, const Block& table, float top, float tableWidth) const;

    const ImageProvider& getImageProvider() const noexcept { return imageFor; }

    /** Replaced by the view, which then lays the page out again. */
    std::vector<Block> blocks;

    /** The top of each block in page pixels, from the last layout at a positive width. */
    std::vector<float> blockTops;

    /** The height found by the last layout at a positive width; also the component's height. */
    int contentHeight = 0;

private:
    struct PictureArea
    {
        juce::Image image;
        float width = 0.0f;
        float height = 0.0f;
    };

    /** The picture of a block scaled down (never up) to the column; an invalid image if none. */
    PictureArea pictureFor (const Block&, float contentWidth) const;

    void drawBlock (juce::Graphics&, const Block&, float top, float height, float contentWidth) const;

    Theme theme;
    ImageProvider imageFor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Page)
};
} // namespace zr::manual

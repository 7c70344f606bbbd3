// The look's colour arithmetic, the button's pill and the panel's content areas, drawn into images.
#include "LookAndFeelNb.h"
#include "Palette.h"
#include "Panel.h"

#include <gtest/gtest.h>

#include <set>

namespace zr::nb::ui
{
namespace
{
// Builds a cleared ARGB image, so every pixel starts at alpha 0 and any pixel a test reads back
// was put there by the drawing under test.
juce::Image transparentImage (int width, int height)
{
    return juce::Image (juce::Image::ARGB, width, height, true);
}

// Calls the look's drawButtonBackground directly, with the button's own buttonColourId colour as
// the base, on a fresh image the size of the button. The button need not be on screen or have the
// look installed.
juce::Image buttonBackground (LookAndFeelNb& look, juce::TextButton& button, bool highlighted, bool down)
{
    auto image = transparentImage (button.getWidth(), button.getHeight());
    juce::Graphics g (image);
    look.drawButtonBackground (g, button, button.findColour (juce::TextButton::buttonColourId), highlighted, down);
    return image;
}

// Writes only red, green and blue as "r,g,b", leaving alpha out. Expectations can then be plain
// strings, and a failure prints readable numbers.
juce::String rgb (juce::Colour c)
{
    return juce::String (c.getRed()) + "," + juce::String (c.getGreen()) + "," + juce::String (c.getBlue());
}
} // namespace

TEST (LookAndFeel, ButtonColourFollowsHoverThenPress)
{
    struct Case
    {
        bool highlighted, down;
        const char* fill;
    };
    // Each hover and press combination, with the exact fill it must give. The plain fill is
    // 26,35,40 and hover lifts it to 46,55,59. Press alone lowers it to 22,30,34. Both together
    // give 40,47,51, which lies between the plain and the hovered fill.
    const Case cases[] = {
        { false, false, "26,35,40" },
        { true, false, "46,55,59" },
        { false, true, "22,30,34" },
        { true, true, "40,47,51" },
    };

    LookAndFeelNb look;
    juce::TextButton button;
    // The look is installed so the button's findColour resolves through it. The button is detached
    // again at the end of the test.
    button.setLookAndFeel (&look);
    button.setSize (100, 34);

    for (const auto& c : cases)
    {
        const auto image = buttonBackground (look, button, c.highlighted, c.down);
        // (50, 17) is the centre of the 100 × 34 button, well away from the rounded ends and the
        // outline.
        EXPECT_EQ (rgb (image.getPixelAt (50, 17)), c.fill) << "hover " << c.highlighted << ", down " << c.down;
        EXPECT_EQ (image.getPixelAt (50, 17).getAlpha(), 255);
        // Row 0 at the middle column must be exactly the outline colour in every state, so the
        // outline does not change with hover or press.
        EXPECT_EQ (image.getPixelAt (50, 0), palette::outline) << "outline along the top edge";
    }

    button.setLookAndFeel (nullptr);
}

TEST (LookAndFeel, ToggledButtonTakesTheLooksOnColourOverItsOwn)
{
    LookAndFeelNb look;
    juce::TextButton button;
    button.setLookAndFeel (&look);
    button.setSize (100, 34);
    // Red is set as the button's own on colour. The fill checks below expect sea green, so the
    // look's on colour wins over the button's.
    button.setColour (juce::TextButton::buttonOnColourId, juce::Colours::red);
    button.setToggleState (true, juce::dontSendNotification);

    const auto image = buttonBackground (look, button, false, false);
    const auto fill = image.getPixelAt (50, 17);
    EXPECT_EQ (fill.getAlpha(), 76); // sea green at 0.3
    // A partly transparent pixel is stored premultiplied, and getPixelAt has to unpremultiply it.
    // That rounding can shift the channels slightly, hence the tolerance of 3.
    EXPECT_NEAR (fill.getRed(), palette::seaGreen.getRed(), 3);
    EXPECT_NEAR (fill.getGreen(), palette::seaGreen.getGreen(), 3);
    EXPECT_NEAR (fill.getBlue(), palette::seaGreen.getBlue(), 3);
    EXPECT_EQ (image.getPixelAt (50, 0), palette::seaGreen);

    button.setLookAndFeel (nullptr);
}

TEST (LookAndFeel, ToggledButtonTextTakesTheLooksOnColourOverItsOwn)
{
    // The opaque cores of the letters show the text colour itself.
    const auto textColours = [] (LookAndFeelNb& look, juce::TextButton& button)
    {
        auto image = transparentImage (button.getWidth(), button.getHeight());
        juce::Graphics g (image);
        look.drawButtonText (g, button, false, false);

        // Keeps only fully opaque pixels. Antialiased letter edges blend with the cleared
        // background and would add many in-between colours to the set.
        std::set<juce::uint32> colours;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (const auto pixel = image.getPixelAt (x, y); pixel.isOpaque())
                    colours.insert (pixel.getARGB());
        return colours;
    };

    LookAndFeelNb look;
    juce::TextButton button ("EN");
    button.setLookAndFeel (&look);
    button.setSize (46, 30);
    // The on colour is set to the background and the off colour to coral. Off must show coral
    // alone, while on must show white rather than the background, so only the on colour is
    // overridden by the look.
    button.setColour (juce::TextButton::textColourOnId, palette::background);
    button.setColour (juce::TextButton::textColourOffId, palette::coral);

    EXPECT_EQ (textColours (look, button), std::set<juce::uint32> { palette::coral.getARGB() }) << "off: its own";
    button.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (textColours (look, button), std::set<juce::uint32> { juce::Colours::white.getARGB() }) << "on: the look's";

    button.setLookAndFeel (nullptr);
}

TEST (LookAndFeel, ButtonIsAPillWithHalfCircleEnds)
{
    LookAndFeelNb look;
    juce::TextButton button;
    // No look is installed here, so only alpha is checked. It depends on the pill's shape and not
    // on which colours the button resolves.
    button.setSize (100, 34);

    const auto image = buttonBackground (look, button, false, false);
    // Corner size 16.5: the corners stay empty, while the ends reach the sides at mid-height.
    EXPECT_EQ (image.getPixelAt (2, 2).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (97, 31).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (1, 17).getAlpha(), 255);
    EXPECT_EQ (image.getPixelAt (98, 17).getAlpha(), 255);
}

TEST (LookAndFeel, FontsFollowTheButtonHeightUpToFourteen)
{
    LookAndFeelNb look;
    juce::TextButton button;
    juce::ComboBox box;

    EXPECT_FLOAT_EQ (look.getTextButtonFont (button, 34).getHeight(), 14.0f);
    // 9.6 is 20 × 0.48. The same ratio at 34 would give 16.32, so the 14 expected at 34 is a cap.
    EXPECT_FLOAT_EQ (look.getTextButtonFont (button, 20).getHeight(), 9.6f);
    EXPECT_TRUE (look.getTextButtonFont (button, 20).isBold());
    EXPECT_FLOAT_EQ (look.getPopupMenuFont().getHeight(), 14.0f);
    EXPECT_FALSE (look.getComboBoxFont (box).isBold());
    EXPECT_FLOAT_EQ (look.getComboBoxFont (box).getHeight(), 14.0f);
}

TEST (LookAndFeel, WidgetsTakeThePalette)
{
    LookAndFeelNb look;
    EXPECT_EQ (look.findColour (juce::PopupMenu::highlightedBackgroundColourId).getARGB(), 0x597cc7bdu); // alpha 89
    EXPECT_EQ (look.findColour (juce::TextEditor::focusedOutlineColourId), palette::seaGreen);
    // An all-zero ARGB value is a fully transparent list background.
    EXPECT_EQ (look.findColour (juce::ListBox::backgroundColourId).getARGB(), 0u);
    EXPECT_EQ (look.findColour (juce::AlertWindow::backgroundColourId), palette::panel);
}

TEST (Panel, ContentAreaBelowTheTitleOrInsideTheRim)
{
    struct Case
    {
        const char* title;
        juce::Rectangle<int> area, content;
    };
    // drawPanel returns the content area. Untitled, it is inset 12 on every side: { 10, 20, 100,
    // 30 } gives { 22, 32, 76, 6 }. A title moves the top to 38 below the area and keeps a bottom
    // inset of 6. For the 670-high panel that gives y 48 and height 626. When the result would be
    // negative it clamps to zero while keeping its position, as in the 30-high titled and the 10 ×
    // 10 cases.
    const Case cases[] = {
        { "Grains", { 10, 20, 100, 30 }, { 22, 58, 76, 0 } },
        { "", { 10, 20, 100, 30 }, { 22, 32, 76, 6 } },
        { "Shape the cloud", { 866, 10, 360, 670 }, { 878, 48, 336, 626 } },
        { "", { 0, 0, 10, 10 }, { 12, 12, 0, 0 } },
    };

    for (const auto& c : cases)
    {
        // Wide and tall enough for the largest case, whose area ends at x 1226 and y 680.
        auto image = transparentImage (1300, 700);
        juce::Graphics g (image);
        EXPECT_EQ (drawPanel (g, c.area, c.title), c.content) << c.title;
    }
}

TEST (Panel, TitleIsDrawnOnlyWhenGiven)
{
    // Paints a 200 × 60 panel and scans the title strip, x 14 to 149 and y 10 to 23, for any pixel
    // other than the panel colour. The inner braces end the Graphics before the pixels are read.
    const auto titleStripHasText = [] (const juce::String& title)
    {
        auto image = transparentImage (200, 60);
        {
            juce::Graphics g (image);
            drawPanel (g, { 0, 0, 200, 60 }, title);
        }

        for (int y = 10; y < 24; ++y)
            for (int x = 14; x < 150; ++x)
                if (image.getPixelAt (x, y) != palette::panel)
                    return true;

        return false;
    };

    EXPECT_TRUE (titleStripHasText ("Grains"));
    EXPECT_FALSE (titleStripHasText (""));
}
} // namespace zr::nb::ui

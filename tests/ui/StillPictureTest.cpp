// The still picture: painted once per resolution and area, then copied pixel for pixel.
#include "StillPicture.h"

#include <gtest/gtest.h>

namespace zr::nb::ui
{
namespace
{
/** A scene whose edges fall between pixels at most scales, so any resampling would show. */
void paintScene (juce::Graphics& g)
{
    g.fillAll (juce::Colours::darkslategrey);
    g.setColour (juce::Colours::coral);
    // Fractional coordinates, so the edges land between pixels.
    g.fillEllipse (10.3f, 7.7f, 41.2f, 23.9f);
    g.setColour (juce::Colours::white);
    g.drawLine (3.25f, 50.5f, 77.0f, 12.75f, 1.3f);
}

juce::Image render (float scale, const std::function<void (juce::Graphics&)>& paint)
{
    // The 80 by 60 scene is sized by the scale and rounded: 0.85 gives 68 by 51, and 1.5 gives 120
    // by 90. The direct and copied renders both pass through here, so they differ only in how the
    // scene reaches the image.
    juce::Image image (juce::Image::ARGB, juce::roundToInt (80 * scale), juce::roundToInt (60 * scale), true,
                       juce::SoftwareImageType());
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    paint (g);
    return image;
}

int differingPixels (const juce::Image& a, const juce::Image& b)
{
    // Both images come from render at the same scale, so they have the same size.
    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            count += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return count;
}
} // namespace

TEST (StillPicture, ShowsExactlyWhatItsPainterPaintsAtEachResolution)
{
    StillPicture picture;
    for (const float scale : { 1.0f, 2.0f, 0.85f, 1.5f })
    {
        const auto direct = render (scale, paintScene);
        // The area is in logical units; the transform from render scales it to device pixels.
        const auto copied = render (scale, [&picture] (juce::Graphics& g) { picture.draw (g, { 0, 0, 80, 60 }, paintScene); });
        EXPECT_EQ (differingPixels (direct, copied), 0) << "at scale " << scale;
    }
}

TEST (StillPicture, PaintsAgainOnlyForANewResolutionOrArea)
{
    StillPicture picture;
    // Counts how often the painter actually runs, as opposed to how often draw is called.
    int paints = 0;
    const auto draw = [&] (float scale, juce::Rectangle<int> area)
    {
        render (scale, [&] (juce::Graphics& g) { picture.draw (g, area, [&paints] (juce::Graphics&) { ++paints; }); });
    };

    draw (1.0f, { 0, 0, 80, 60 });
    draw (1.0f, { 0, 0, 80, 60 });
    EXPECT_EQ (paints, 1) << "the second draw copies";
    draw (2.0f, { 0, 0, 80, 60 });
    EXPECT_EQ (paints, 2) << "a new resolution";
    draw (2.0f, { 0, 0, 70, 60 });
    EXPECT_EQ (paints, 3) << "a new area";

    // After release the picture is empty, so even the same scale and area paint again.
    picture.release();
    EXPECT_TRUE (picture.isEmpty());
    draw (2.0f, { 0, 0, 70, 60 });
    EXPECT_EQ (paints, 4) << "released";
}
} // namespace zr::nb::ui

// A still picture of what lies beneath a cover that almost hides it.
#include "StillPicture.h"

namespace zr::nb::ui
{
void StillPicture::draw (juce::Graphics& g, juce::Rectangle<int> area, const Painter& paintArea)
{
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();

    if (image.isNull() || ! juce::approximatelyEqual (scale, imageScale) || area != imageArea)
    {
        imageScale = scale;
        imageArea = area;
        image = juce::Image (juce::Image::RGB, juce::jmax (1, juce::roundToInt ((float) area.getWidth() * scale)),
                             juce::jmax (1, juce::roundToInt ((float) area.getHeight() * scale)), true);

        juce::Graphics pictureGraphics (image);
        pictureGraphics.addTransform (juce::AffineTransform::scale (scale));
        pictureGraphics.setOrigin (-area.getPosition());
        paintArea (pictureGraphics);
    }

    // Back at device resolution the picture is a plain copy, with no resampling to blur it.
    const juce::Graphics::ScopedSaveState state (g);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImageTransformed (image, juce::AffineTransform::scale (1.0f / scale).translated (area.getPosition()));
}
} // namespace zr::nb::ui

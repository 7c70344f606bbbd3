// The rounded, titled panel that both editor pages draw their controls on.
#include "Panel.h"

#include "Fonts.h"
#include "Palette.h"

namespace zr::nb::ui
{
juce::Rectangle<int> drawPanel (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& title)
{
    constexpr float corner = 10.0f;
    const int x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const juce::Rectangle<int> inside { x + 12, y + (title.isEmpty() ? 12 : 38), juce::jmax (w - 24, 0),
                                        juce::jmax (h - (title.isEmpty() ? 24 : 44), 0) };

    // Most paints renew one control or the flock view's edge: a panel outside them costs nothing.
    if (! g.clipRegionIntersects (area))
        return inside;

    g.setColour (palette::panel);
    g.fillRoundedRectangle (area.toFloat(), corner);
    g.setColour (palette::outline);
    g.drawRoundedRectangle ({ (float) x + 0.5f, (float) y + 0.5f, (float) juce::jmax (w - 1, 0), (float) juce::jmax (h - 1, 0) },
                            corner, 1.0f);

    if (title.isEmpty())
        return inside;

    g.setColour (palette::dim);
    g.setFont (boldFont (13.0f));
    g.drawText (title, juce::Rectangle<float> ((float) x + 14.0f, (float) y + 8.0f, (float) (w - 28), 18.0f),
                juce::Justification::centredLeft, true);
    return inside;
}
} // namespace zr::nb::ui

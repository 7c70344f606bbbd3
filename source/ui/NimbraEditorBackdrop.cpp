// The design surface as the window shows it: what it paints that is not a child component (logo,
// meters, line, help bar), the ground around it, its still picture under the manual, and which of
// its readings the timer repaints.
#include "NimbraEditor.h"

#include "BackdropPainting.h"
#include "Fonts.h"
#include "HiddenWindow.h"
#include "Palette.h"

#include <cmath>

using namespace zr::nb::ui;

namespace
{
/** The whole pixels that a component covers in its parent, its transform applied. */
juce::Rectangle<int> pixelsCoveredBy (const juce::Component& component)
{
    const auto area = component.getBounds().toFloat().transformedBy (component.getTransform());
    return juce::Rectangle<int>::leftTopRightBottom ((int) std::ceil (area.getX()), (int) std::ceil (area.getY()),
                                                     (int) std::floor (area.getRight()), (int) std::floor (area.getBottom()));
}
} // namespace

void NimbraEditor::paint (juce::Graphics& g)
{
    // A window the host shows again is painted before anything else happens: everything inside
    // comes back for that first frame.
    if (windowHidden && ! isInHiddenWindow (*this))
        setWindowHidden (false);
    if (windowHidden)
    {
        g.fillAll (palette::background);
        return;
    }

    if (! backdrop.isVisible())
    {
        // The manual hides the surface all but a trace; that trace stays as it was.
        coveredSurface.draw (g, getLocalBounds(), [this] (juce::Graphics& pictureGraphics) { paintSurface (pictureGraphics); });
        return;
    }

    // The opaque backdrop paints every pixel it wholly covers: the ground shows only around it.
    g.excludeClipRegion (pixelsCoveredBy (backdrop));
    g.fillAll (palette::background);
}

void NimbraEditor::paintSurface (juce::Graphics& g)
{
    g.fillAll (palette::background);

    // As the window paints the backdrop, hidden or not.
    g.addTransform (backdrop.getTransform());
    if (g.reduceClipRegion (backdrop.getBounds()))
    {
        g.setOrigin (backdrop.getPosition());
        backdrop.paintEntireComponent (g, false);
    }
}

void NimbraEditor::repaintChangedReadings()
{
    const auto repaintMeter = [this] (float x, float level, MeterBar& shownBar)
    {
        const auto bar = meterBar (level);
        if (bar != shownBar)
        {
            shownBar = bar;
            backdrop.repaint (meterTrack (x).getSmallestIntegerContainer());
        }
    };
    repaintMeter (inputMeterX, processorRef.inputLevel.load(), shownInputBar);
    repaintMeter (outputMeterX, processorRef.outputLevel.load(), shownOutputBar);

    // The idle sentence carries the CPU figure; a hover text stays until the mouse moves.
    if (hoverText.isEmpty())
    {
        auto idleText = idleHelpText (processorRef.cpuLoad.load());
        if (idleText != shownIdleText)
        {
            shownIdleText = std::move (idleText);
            backdrop.repaint (helpArea);
        }
    }
}

// Most paints renew a small area (a meter, the help bar, the edge of the flock view): parts that
// lie outside it are skipped, since laying out their texts costs even where nothing is drawn.
void NimbraEditor::paintBackdrop (juce::Graphics& g)
{
    g.fillAll (palette::background);

    const auto logo = logoBirds();
    if (g.clipRegionIntersects (logo.getBounds().expanded (1.0f).getSmallestIntegerContainer()))
    {
        g.setColour (palette::coral);
        g.strokePath (logo, juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    const juce::Rectangle<float> nameArea (66.0f, 14.0f, 160.0f, 32.0f);
    if (g.clipRegionIntersects (nameArea.getSmallestIntegerContainer()))
    {
        g.setColour (palette::text);
        g.setFont (boldFont (25.0f));
        g.drawText ("nimbra", nameArea, juce::Justification::centredLeft, true);
    }

    drawMeter (g, inputMeterX, "in", processorRef.inputLevel.load());
    drawMeter (g, outputMeterX, "out", processorRef.outputLevel.load());

    g.setColour (palette::outline);
    g.fillRect (0, 59, designWidth, 1);

    if (! g.clipRegionIntersects (helpArea))
        return;

    g.setColour (palette::panel);
    g.fillRect (helpArea);

    g.setColour (hoverText.isNotEmpty() ? palette::text : palette::faint);
    g.setFont (plainFont (13.0f));
    const juce::Rectangle<float> textArea ((float) helpArea.getX() + 14.0f, (float) helpArea.getY(),
                                           (float) juce::jmax (0, helpArea.getWidth() - 28), (float) helpArea.getHeight());
    g.drawText (hoverText.isNotEmpty() ? hoverText : idleHelpText (processorRef.cpuLoad.load()),
                textArea, juce::Justification::centredLeft, true);
}

void NimbraEditor::drawMeter (juce::Graphics& g, float x, const juce::String& label, float level)
{
    const juce::Rectangle<float> labelArea (x, 10.0f, 30.0f, 14.0f);
    const auto track = meterTrack (x);
    if (! g.clipRegionIntersects (labelArea.getUnion (track).getSmallestIntegerContainer()))
        return;

    g.setColour (palette::dim);
    g.setFont (plainFont (11.0f));
    g.drawText (label, labelArea, juce::Justification::centredLeft, true);

    g.setColour (palette::outline);
    g.fillRoundedRectangle (track, 4.0f);

    const auto bar = meterBar (level);
    g.setColour (bar.colour);
    g.fillRoundedRectangle (track.withWidth (bar.width), 4.0f);
}

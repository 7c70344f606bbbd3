// Everything on the design surface that is not a child component: logo, meters, line, help bar.
#include "NimbraEditor.h"

#include "BackdropPainting.h"
#include "Fonts.h"
#include "Palette.h"

using namespace zr::nb::ui;

void NimbraEditor::paintBackdrop (juce::Graphics& g)
{
    g.fillAll (palette::background);

    g.setColour (palette::coral);
    g.strokePath (logoBirds(), juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    g.setColour (palette::text);
    g.setFont (boldFont (25.0f));
    g.drawText ("nimbra", juce::Rectangle<float> (66.0f, 14.0f, 160.0f, 32.0f), juce::Justification::centredLeft, true);

    drawMeter (g, 194.0f, "in", processorRef.inputLevel.load());
    drawMeter (g, 236.0f, "out", processorRef.outputLevel.load());

    g.setColour (palette::outline);
    g.fillRect (0, 59, designWidth, 1);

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
    g.setColour (palette::dim);
    g.setFont (plainFont (11.0f));
    g.drawText (label, juce::Rectangle<float> (x, 10.0f, 30.0f, 14.0f), juce::Justification::centredLeft, true);

    g.setColour (palette::outline);
    g.fillRoundedRectangle (x, 28.0f, 30.0f, 8.0f, 4.0f);

    const auto bar = meterBar (level);
    g.setColour (bar.colour);
    g.fillRoundedRectangle (x, 28.0f, bar.width, 8.0f, 4.0f);
}

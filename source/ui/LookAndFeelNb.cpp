// Maps the palette onto the JUCE widgets of the editor: buttons, menus, boxes, editors, tooltips, alerts.
#include "LookAndFeelNb.h"

#include "Fonts.h"
#include "Palette.h"

namespace zr::nb::ui
{
// These colours act through findColour for every widget that sets none of its own.
LookAndFeelNb::LookAndFeelNb()
{
    using namespace palette;

    setColour (juce::PopupMenu::backgroundColourId, panelLight);
    setColour (juce::PopupMenu::textColourId, text);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, seaGreen.withAlpha (0.35f));
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colours::white);
    setColour (juce::PopupMenu::headerTextColourId, dim);
    setColour (juce::TextButton::buttonColourId, panelLight);
    setColour (juce::TextButton::buttonOnColourId, seaGreen.withAlpha (0.3f));
    setColour (juce::TextButton::textColourOffId, text);
    setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    setColour (juce::ComboBox::backgroundColourId, panelLight);
    setColour (juce::ComboBox::outlineColourId, outline);
    setColour (juce::ComboBox::textColourId, text);
    setColour (juce::ComboBox::arrowColourId, dim);
    setColour (juce::TextEditor::backgroundColourId, background);
    setColour (juce::TextEditor::outlineColourId, outline);
    setColour (juce::TextEditor::focusedOutlineColourId, seaGreen);
    setColour (juce::TextEditor::textColourId, text);
    // A transparent list background lets the panel behind show through.
    setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    setColour (juce::ScrollBar::thumbColourId, outline);
    setColour (juce::TooltipWindow::backgroundColourId, panelLight);
    setColour (juce::TooltipWindow::textColourId, text);
    setColour (juce::TooltipWindow::outlineColourId, outline);
    setColour (juce::AlertWindow::backgroundColourId, panel);
    setColour (juce::AlertWindow::textColourId, text);
    setColour (juce::AlertWindow::outlineColourId, outline);
}

void LookAndFeelNb::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                          bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const bool on = button.getToggleState();

    // The look's own on colour, so a button's private colour never hides that it is on.
    auto colour = on ? findColour (juce::TextButton::buttonOnColourId) : backgroundColour;

    // Hovered and pressed together brighten and then darken the same colour.
    if (shouldDrawButtonAsHighlighted)
        colour = colour.brighter (0.1f);

    if (shouldDrawButtonAsDown)
        colour = colour.darker (0.15f);

    // Inset half a pixel so the 1-pixel outline lies on whole pixels inside the bounds; jmax stops
    // a zero-sized button going negative.
    const auto shape = juce::Rectangle<float> (0.5f, 0.5f,
                                               (float) juce::jmax (button.getWidth() - 1, 0),
                                               (float) juce::jmax (button.getHeight() - 1, 0));
    // A corner of half the height turns both ends into semicircles.
    const float corner = shape.getHeight() * 0.5f;

    g.setColour (colour);
    g.fillRoundedRectangle (shape, corner);
    g.setColour (on ? palette::seaGreen : palette::outline);
    g.drawRoundedRectangle (shape, corner, 1.0f);
}

void LookAndFeelNb::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    // The on colour comes from this look, while the off colour is looked up on the button, which
    // may override it.
    const auto colour = button.getToggleState() ? findColour (juce::TextButton::textColourOnId)
                                                : button.findColour (juce::TextButton::textColourOffId);
    const auto font = getTextButtonFont (button, button.getHeight());
    g.setFont (font);
    // A disabled button's text is drawn at half alpha.
    g.setColour (colour.withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));

    // Inside the rounded ends, as JUCE places it.
    const int yIndent = juce::jmin (4, button.proportionOfHeight (0.3f));
    const int cornerSize = juce::jmin (button.getHeight(), button.getWidth()) / 2;
    const int fontHeight = juce::roundToInt (font.getHeight() * 0.6f);
    // A side connected to a neighbour uses a quarter of the corner size instead of half.
    const int leftIndent = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnLeft() ? 4 : 2));
    const int rightIndent = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnRight() ? 4 : 2));
    const int textWidth = button.getWidth() - leftIndent - rightIndent;

    // Nothing is drawn when the indents leave no width; otherwise the text may wrap onto two
    // lines.
    if (textWidth > 0)
        g.drawFittedText (button.getButtonText(), leftIndent, yIndent, textWidth, button.getHeight() - yIndent * 2,
                          juce::Justification::centred, 2);
}

juce::Font LookAndFeelNb::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // 48% of the button height, capped at 14, which is reached from about 29 pixels.
    return boldFont (juce::jmin ((float) buttonHeight * 0.48f, 14.0f));
}

juce::Font LookAndFeelNb::getPopupMenuFont()
{
    return plainFont (14.0f);
}

juce::Font LookAndFeelNb::getComboBoxFont (juce::ComboBox&)
{
    // The box uses the popup menu's font, so the box and its menu match.
    return getPopupMenuFont();
}
} // namespace zr::nb::ui

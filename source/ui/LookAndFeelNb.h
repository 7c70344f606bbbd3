// Maps the palette onto the JUCE widgets of the editor: buttons, menus, boxes, editors, tooltips, alerts.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zr::nb::ui
{
/** Installed once on the editor; every JUCE widget inside takes its colours and fonts from here. */
class LookAndFeelNb : public juce::LookAndFeel_V4
{
public:
    LookAndFeelNb();
    ~LookAndFeelNb() override = default;

    /** A pill filled with the button's colour (the on colour of this look when toggled), brighter
        while hovered, darker while pressed, outlined in sea green when on. */
    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    /** JUCE's text placement; a toggled button's text takes this look's on colour, as its fill does,
        so that the pair always reads whatever colours the button holds. */
    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    juce::Font getPopupMenuFont() override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeelNb)
};
} // namespace zr::nb::ui

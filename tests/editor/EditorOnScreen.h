#pragma once

// An editor in a real window for one test, and what its tests read off the screen.
#include "EditorTestSupport.h"
#include "NimbraEditor.h"
#include "ParamBox.h"
#include "PresetTestHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

class EditorOnScreen : public ::testing::Test
{
protected:
    PresetTestHome testHome; // before the processor, whose constructor scans the user folder
    NimbraProcessor processor;
    std::unique_ptr<NimbraEditor> editor;

    void SetUp() override { open(); }

    /** A new editor on the desktop in place of the one before. */
    void open()
    {
        editor.reset();
        editor = std::make_unique<NimbraEditor> (processor);
        editor->setVisible (true);
        editor->addToDesktop (0);
    }

    /** The top bar's button with this text. */
    juce::TextButton& topBarButton (const juce::String& text)
    {
        auto* found = findChild<juce::TextButton> (editor->getBackdrop(), text);
        if (found == nullptr)
            throw std::runtime_error ("no button " + text.toStdString());
        return *found;
    }

    /** The preset-name button: the only one of the top bar placed at x 338 in design units. */
    juce::TextButton& presetNameButton()
    {
        for (auto* child : editor->getBackdrop().getChildren())
            if (auto* b = dynamic_cast<juce::TextButton*> (child); b != nullptr && b->getX() == 338)
                return *b;
        throw std::runtime_error ("no preset-name button");
    }
};

/** Every box under root whose click opens a menu, in the order of the component tree. */
inline std::vector<zr::nb::ui::ParamBox*> choiceBoxes (juce::Component& root)
{
    std::vector<zr::nb::ui::ParamBox*> boxes;
    for (auto* child : root.getChildren())
    {
        if (auto* box = dynamic_cast<zr::nb::ui::ParamBox*> (child); box != nullptr && box->isChoiceBox())
            boxes.push_back (box);
        const auto inside = choiceBoxes (*child);
        boxes.insert (boxes.end(), inside.begin(), inside.end());
    }
    return boxes;
}

/** Desktop windows that are showing: the editor, its menus and its dialogs. */
inline int visibleWindows()
{
    auto& desktop = juce::Desktop::getInstance();
    int count = 0;
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        count += desktop.getComponent (i)->isVisible() ? 1 : 0;
    return count;
}

/** The newest desktop window: the deepest open menu. */
inline juce::Component& newestWindow()
{
    auto& desktop = juce::Desktop::getInstance();
    return *desktop.getComponent (desktop.getNumComponents() - 1);
}

/** WCAG relative luminance of an opaque colour. */
inline double relativeLuminance (juce::Colour colour)
{
    const auto linear = [] (juce::uint8 channel)
    {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow ((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear (colour.getRed()) + 0.7152 * linear (colour.getGreen()) + 0.0722 * linear (colour.getBlue());
}

/** WCAG contrast ratio, from 1 (the same) to 21 (black on white). */
inline double contrastRatio (juce::Colour a, juce::Colour b)
{
    const auto la = relativeLuminance (a), lb = relativeLuminance (b);
    return (std::max (la, lb) + 0.05) / (std::min (la, lb) + 0.05);
}

/** The colour most pixels of the image have. */
inline juce::Colour commonestColour (const juce::Image& image)
{
    std::map<juce::uint32, int> counts;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            ++counts[image.getPixelAt (x, y).getARGB()];
    const auto commonest = std::max_element (counts.begin(), counts.end(),
                                             [] (const auto& a, const auto& b) { return a.second < b.second; });
    return juce::Colour (commonest->first);
}

/** How a pill button's text stands out from its fill, as painted in window: the fill is the
    commonest colour between the pill's round ends, the text the painted colour furthest from it
    there (the cores of the letters; their smoothed edges lie between the two). */
inline double paintedTextContrast (juce::Component& window, const juce::Button& button)
{
    const auto bounds = window.getLocalArea (&button, button.getLocalBounds());
    const auto inner = bounds.reduced (bounds.getHeight() / 2, 4);
    const auto image = window.createComponentSnapshot (inner, true, 2.0f);
    const auto fill = commonestColour (image);

    double furthest = 1.0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            furthest = std::max (furthest, contrastRatio (fill, image.getPixelAt (x, y)));
    return furthest;
}

// The editor's eleven colours: the only place a colour of the editor is written down.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace zr::nb::ui::palette
{
inline const juce::Colour background { 0xff0c1013 }; // editor ground, text editors, a box that is off
inline const juce::Colour panel { 0xff131a1e };      // panel fill, alert windows
inline const juce::Colour panelLight { 0xff1a2328 }; // buttons, combo boxes, popup menus, tooltips
inline const juce::Colour outline { 0xff283439 };    // outlines, knob track, scroll-bar thumb
inline const juce::Colour gradient { 0xff1d2b33 };   // flock view background
inline const juce::Colour light { 0xffdfe7e3 };      // the birds of the flock view
inline const juce::Colour text { 0xffe6ebe8 };       // main text
inline const juce::Colour dim { 0xff92a19f };        // labels, panel titles, secondary text, arrows
inline const juce::Colour faint { 0xff5a6a6a };      // faint marks
inline const juce::Colour coral { 0xfff3a27e };      // default accent of every parameter control
inline const juce::Colour seaGreen { 0xff7cc7bd };   // highlights: menus, toggled buttons, focus, Freeze
} // namespace zr::nb::ui::palette

// The Advanced page: all 48 parameters in eight titled panels, four across and two down.
#include "AdvancedPage.h"

#include "LayoutGrid.h"
#include "Panel.h"
#include "ParamBox.h"
#include "ParamSpecs.h"

namespace zr::nb::ui
{
namespace
{
// Layout, in design units.
constexpr int margin = 14, topMargin = 10;
// Four columns and two rows hold the eight panels; resized() turns each panel's list index into
// its column and row, so the ninth panel would land off the page.
constexpr int panelColumns = 4, panelGap = 12;
constexpr int boxRowSpace = 46, boxRowHeight = 38;
constexpr int knobColumns = 3, maxKnobRowHeight = 100;

/** The display name, shortened to fit a small knob: the LFO panels already say which LFO. */
juce::String shortLabel (const juce::String& paramID)
{
    // The starting label is the parameter table's display name for this ID.
    auto label = paramSpecs()[(size_t) paramIndex (paramID)].name;

    // Dropping the first six characters turns "LFO 1 Rate" into "Rate".
    if (label.startsWith ("LFO 1 "))
        label = label.substring (6);

    if (label.startsWith ("LFO 2 "))
        label = label.substring (6);

    // Only exact names are swapped; every other name passes through unchanged.
    if (label == "Delay Feedback")
        return "Delay Fb";

    if (label == "Reverb Damping")
        return "Damping";

    return label;
}
} // namespace

AdvancedPage::AdvancedPage (NimbraProcessor& processor) : Page (processor)
{
    // The order of these calls fixes each panel's place: the first four fill the top row from left
    // to right and the last four fill the bottom row.
    addPanel ("Grains", { "size", "size_rand", "density", "density_rand", "sync", "chance", "voices" });
    addPanel ("Time", { "buffer", "position", "spray", "scan", "freeze" });
    addPanel ("Pitch", { "pitch", "fine", "pitch_rand", "quant", "shimmer", "sub", "reverse" });
    addPanel ("Envelope and stereo", { "shape", "skew", "pan", "width" });
    addPanel ("Tone and level", { "low_cut", "high_cut", "feedback", "duck", "in_gain", "out_gain", "mix" });
    addPanel ("LFO 1", { "lfo1_target", "lfo1_amount", "lfo1_rate", "lfo1_sync", "lfo1_shape" });
    addPanel ("LFO 2", { "lfo2_target", "lfo2_amount", "lfo2_rate", "lfo2_sync", "lfo2_shape" });
    addPanel ("Effects and MIDI",
              { "delay_mix", "delay_time", "delay_fb", "delay_sync", "rev_mix", "rev_size", "rev_damp", "midi_mode" });
}

AdvancedPage::~AdvancedPage() = default;

void AdvancedPage::addPanel (const juce::String& title, std::initializer_list<const char*> paramIDs)
{
    // The area stays empty until resized() places the panel.
    Panel panel { title, {}, {} };

    // `false` asks for a small knob; choice parameters get a box instead.
    for (const auto* id : paramIDs)
        panel.controls.push_back (addControlFor (id, shortLabel (id), false));

    panels.push_back (std::move (panel));
}

void AdvancedPage::paint (juce::Graphics& g)
{
    for (const auto& panel : panels)
        drawPanel (g, panel.area, panel.title);
}

void AdvancedPage::resized()
{
    // Clamped at zero so a very small page never gives negative sizes.
    const int width = juce::jmax (getWidth() - 2 * margin, 0);
    const int height = juce::jmax (getHeight() - 2 * topMargin, 0);
    // A page 1000 wide leaves 972 after the margins, and 936 after the three gaps, so each panel
    // is 234 wide.
    const int panelWidth = (width - panelGap * (panelColumns - 1)) / panelColumns;
    // Two rows with one gap between them.
    const int panelHeight = (height - panelGap) / 2;

    for (size_t i = 0; i < panels.size(); ++i)
    {
        // Panel 5 goes to column 1, row 1: the second panel of the bottom row.
        const int column = (int) i % panelColumns;
        const int row = (int) i / panelColumns;
        panels[i].area = { margin + column * (panelWidth + panelGap), topMargin + row * (panelHeight + panelGap),
                           panelWidth, panelHeight };
        layOutPanel (panels[i]);
    }
}

void AdvancedPage::layOutPanel (const Panel& panel)
{
    const auto& area = panel.area;
    // The inner area is 10 in from each side, 40 down from the top to leave room for the title,
    // and 6 up from the bottom.
    auto inner = juce::Rectangle<int> (area.getX() + 10, area.getY() + 40, juce::jmax (area.getWidth() - 20, 0),
                                       juce::jmax (area.getHeight() - 46, 0));

    // Boxes in two columns at the bottom, knobs in three above them; each keeps its list order.
    std::vector<juce::Component*> boxes, knobs;

    // Only ParamBox controls count as boxes; every other control is laid out as a knob.
    for (auto* control : panel.controls)
        (dynamic_cast<ParamBox*> (control) != nullptr ? boxes : knobs).push_back (control);

    // Two boxes share a row, rounded up: three boxes need two rows.
    const int boxRows = ((int) boxes.size() + 1) / 2;
    // Each box row takes 46 units from the bottom, and what is left above holds the knobs.
    layoutGrid (inner.removeFromBottom (boxRowSpace * boxRows), boxes, 2, boxRowHeight);

    // Three knobs to a row, rounded up, with at least one row so the division below never divides
    // by zero: seven knobs make three rows.
    const int knobRows = juce::jmax (((int) knobs.size() + 2) / knobColumns, 1);
    // An 8-unit gap is left between rows, which is knobRows - 1 gaps in all; the height is capped
    // at 100. For 300 high and two rows, (300 - 8) / 2 = 146 is cut to 100.
    const int knobRowHeight = juce::jmin ((inner.getHeight() - 8 * knobRows + 8) / knobRows, maxKnobRowHeight);
    layoutGrid (inner, knobs, knobColumns, knobRowHeight);
}
} // namespace zr::nb::ui

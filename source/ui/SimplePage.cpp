// The Simple page: the flock view, six big knobs and Freeze to shape the cloud, six small knobs below.
#include "SimplePage.h"

#include "LayoutGrid.h"
#include "Palette.h"
#include "Panel.h"
#include "ParamBox.h"
#include "ParamSpecs.h"

namespace zr::nb::ui
{
namespace
{
// Layout, in design units.
constexpr int margin = 14, topMargin = 10;
// The cloud panel keeps this fixed width on the right, and the flock view takes whatever width is
// left.
constexpr int cloudPanelWidth = 360, cloudPanelGap = 12;
constexpr int smallPanelHeight = 128, smallPanelGap = 10;
constexpr int freezeRowHeight = 46;

// Knobs are created and handed to layoutGrid in the order of these arrays.
const char* const cloudParams[] = { "size", "density", "pitch", "spray", "feedback", "mix" };
const char* const lowerParams[] = { "position", "pitch_rand", "shimmer", "reverse", "rev_mix", "delay_mix" };

// The label comes from the parameter's spec entry, so renaming a parameter there renames its knob.
juce::String displayName (const juce::String& paramID)
{
    return paramSpecs()[(size_t) paramIndex (paramID)].name;
}

// Only the two mix knobs get these section names; every other lower knob shows its spec name.
juce::String lowerLabel (const juce::String& paramID)
{
    if (paramID == "rev_mix")
        return "Reverb";

    if (paramID == "delay_mix")
        return "Delay";

    return displayName (paramID);
}
} // namespace

SimplePage::SimplePage (NimbraProcessor& processor) : Page (processor), flock (processor)
{
    addAndMakeVisible (flock);

    for (const auto* id : cloudParams)
        bigControls.push_back (addControlFor (id, displayName (id), true));

    // Freeze is kept apart from bigControls so that resized can give it a row of its own below the
    // grid.
    freezeBox = adopt (std::make_unique<ParamBox> (processor, "freeze", "Freeze", juce::String(), false));
    freezeBox->setAccent (palette::seaGreen);

    for (const auto* id : lowerParams)
        smallControls.push_back (addControlFor (id, lowerLabel (id), false));
}

SimplePage::~SimplePage() = default;

void SimplePage::paint (juce::Graphics& g)
{
    drawPanel (g, cloudPanel, "Shape the cloud");
    drawPanel (g, smallPanel, {});
}

void SimplePage::resized()
{
    // Sizes clamp at zero, so a page 20 wide gives a work width of 0 rather than -8.
    auto work = juce::Rectangle<int> (margin, topMargin, juce::jmax (getWidth() - 2 * margin, 0),
                                      juce::jmax (getHeight() - 2 * topMargin, 0));
    // The cloud panel is cut first, so it spans the full height. The small panel then spans only
    // the width to its left: at width 1000, work is 972, the cloud 360, the gap 12, and the small
    // panel 600.
    cloudPanel = work.removeFromRight (cloudPanelWidth);
    work.removeFromRight (cloudPanelGap);
    smallPanel = work.removeFromBottom (smallPanelHeight);
    work.removeFromBottom (smallPanelGap);
    flock.setBounds (work);

    // The insets are 14 at each side, 40 at the top and 4 at the bottom of the cloud panel.
    auto cloud = juce::Rectangle<int> (cloudPanel.getX() + 14, cloudPanel.getY() + 40,
                                       juce::jmax (cloudPanel.getWidth() - 28, 0),
                                       juce::jmax (cloudPanel.getHeight() - 44, 0));
    // Freeze's row is taken from the bottom before the knobs, which get the rest after an 8 gap.
    freezeBox->setBounds (cloud.removeFromBottom (freezeRowHeight).reduced (10, 2));
    cloud.removeFromBottom (8);
    // Six knobs in two columns make three rows, each a third of the height less 16: a height of
    // 300 gives rows of 94.
    layoutGrid (cloud, bigControls, 2, (cloud.getHeight() - 16) / 3);

    // One row of six; the height less 20 matches the 10 taken off above and below: 128 gives 108.
    layoutGrid (smallPanel.reduced (14, 10), smallControls, 6, smallPanel.getHeight() - 20);
}
} // namespace zr::nb::ui

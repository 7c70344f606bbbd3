// Hover texts reach the editor that holds the control, or else the process-wide sink; unknown IDs stay inert.
#include "BirdKnob.h"
#include "HoverTextSink.h"
#include "ParamBox.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

namespace zr::nb::ui
{
namespace
{
using namespace test;

// The expected hover text is the label, a colon and a space, then the help. The knob tests pass
// empty help, so this help text comes from somewhere other than the constructor argument.
const juce::String sizeHover = "Size: length of each grain: short grains buzz and glitch, long ones blur into a cloud";

/** An editor-like parent that shows hover texts itself. */
struct HelpBar final : juce::Component, HoverTextSink
{
    void showHoverText (const juce::String& text) override { texts.add (text); }
    juce::StringArray texts;
};

/** Collects what reaches the process-wide sink while it lives, then empties the sink again. */
struct ProcessSink
{
    // The lambda captures `this`, so a ProcessSink must stay where it was built. The destructor
    // clears the callback so the next test starts with no process-wide sink.
    ProcessSink() { hoverCallback() = [this] (const juce::String& text) { texts.add (text); }; }
    ~ProcessSink() { hoverCallback() = nullptr; }
    juce::StringArray texts;
};

// Enter and exit are sent in that order. The trailing "|" in the joined results shows that leaving
// a control sends an empty text after the hover text.
void hoverInAndOut (juce::Component& control)
{
    const auto at = centreOf (control);
    control.mouseEnter (mouseEvent (control, at, at));
    control.mouseExit (mouseEvent (control, at, at));
}
} // namespace

TEST (HoverText, GoesToTheHoldingEditorBeforeTheProcessSink)
{
    NimbraProcessor processor;
    ProcessSink processSink;
    // The chain is outerBar, then bar, then section, then knob: the knob's nearest sink-capable
    // ancestor is `bar`, found through a plain component in between.
    HelpBar bar;
    HelpBar outerBar; // only the nearest sink hears it
    juce::Component section;
    BirdKnob knob (processor, "size", "Size", {}, true);
    outerBar.addAndMakeVisible (bar);
    bar.addAndMakeVisible (section);
    section.addAndMakeVisible (knob);

    hoverInAndOut (knob);

    // One text on entering and one empty text on leaving. Neither the outer bar nor the
    // process-wide sink receives anything.
    EXPECT_EQ (bar.texts.joinIntoString ("|"), sizeHover + "|");
    EXPECT_TRUE (outerBar.texts.isEmpty());
    EXPECT_TRUE (processSink.texts.isEmpty());
}

TEST (HoverText, FallsBackToTheProcessSinkOutsideAnyEditor)
{
    NimbraProcessor processor;
    ProcessSink processSink;
    // With no sink among its parents, each control's texts go to the callback that `processSink`
    // installed.
    BirdKnob knob (processor, "size", "Size", {}, false);
    ParamBox box (processor, "sync", "Sync", "its own help", true);

    hoverInAndOut (knob);
    hoverInAndOut (box);

    // Four entries in hover order: the knob's text, an empty text, the box's label with its own
    // help, and another empty text.
    EXPECT_EQ (processSink.texts.joinIntoString ("|"), sizeHover + "||Sync: its own help|");
}

TEST (HoverText, WithNoSinkAnywhereNothingHappens)
{
    NimbraProcessor processor;
    // This precondition fails if an earlier test left a callback installed, because then a sink
    // would exist after all.
    ASSERT_FALSE (hoverCallback());
    BirdKnob knob (processor, "size", "Size", {}, false);
    hoverInAndOut (knob);
    // With no sink, the help text is still computed and kept on the knob. It holds the help
    // without the "Size: " prefix.
    EXPECT_EQ (knob.getHelp(), "length of each grain: short grains buzz and glitch, long ones blur into a cloud");
}

TEST (Bound, UnknownParameterIsInertButStillHovers)
{
    NimbraProcessor processor;
    ProcessSink processSink;
    // Both controls get an ID the processor does not know, together with their own label and help.
    BirdKnob knob (processor, "no_such_id", "Ghost", "nothing here", false);
    ParamBox box (processor, "no_such_id", "Ghost", "nothing here", true);
    knob.setSize (100, 130);
    box.setSize (120, 38);

    for (auto* control : { static_cast<juce::Component*> (&knob), static_cast<juce::Component*> (&box) })
    {
        // A control bound to no parameter paints no pixel with any alpha at all.
        EXPECT_EQ (countPixels (paintAlone (*control), control->getLocalBounds(),
                                [] (juce::Colour c) { return c.getAlpha() > 0; }), 0);
        // Every kind of input is sent, and these calls must neither crash nor change anything.
        dragBy (*control, -50.0f);
        doubleClick (*control);
        wheel (*control, 0.0f, 1.0f);
        click (*control);
        hoverInAndOut (*control);
    }

    EXPECT_EQ (knob.getParameter(), nullptr);
    // Hovering still works without a parameter: each control reports its label and help, followed
    // by an empty text.
    EXPECT_EQ (processSink.texts.joinIntoString ("|"), "Ghost: nothing here||Ghost: nothing here|");
}
} // namespace zr::nb::ui

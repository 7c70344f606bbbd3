// The rotary control of the pages: a 275-degree arc with a bird riding at the tip of its value.
#include "BirdKnob.h"

#include "Fonts.h"
#include "Palette.h"

#include <cmath>

namespace zr::nb::ui
{
namespace
{
/** What differs between the big and the small knob. */
struct Size
{
    // Each value is in pixels of the knob's own coordinates.
    float textSpace;      // below the dial, for the label
    float valueThickness; // of the value arc
    float birdSize;
    float birdThickness;
};

// The fields are in declaration order: text space, value arc thickness, bird size, bird thickness.
constexpr Size bigSize { 36.0f, 2.6f, 9.0f, 2.2f };
constexpr Size smallSize { 30.0f, 2.0f, 7.0f, 1.8f };

const Size& sizeFor (bool big) { return big ? bigSize : smallSize; }
juce::Font valueFont (bool big) { return big ? boldFont (15.0f) : plainFont (12.5f); }
juce::Font labelFont (bool big) { return big ? plainFont (14.0f) : plainFont (12.0f); }

constexpr float trackThickness = 1.4f;
} // namespace

BirdKnob::BirdKnob (NimbraProcessor& processor, const juce::String& paramID, juce::String labelText,
                    juce::String helpText, bool isBig)
    : Bound (processor, paramID, std::move (labelText), std::move (helpText)), big (isBig)
{
}

juce::Point<float> BirdKnob::Dial::pointAt (float angle) const
{
    // Angle 0 gives the top of the arc, because y decreases upwards; pi/2 gives the rightmost
    // point.
    return { centre.x + arcRadius * std::sin (angle), centre.y - arcRadius * std::cos (angle) };
}

BirdKnob::Dial BirdKnob::dialFor (float width, float height, bool big)
{
    const float textSpace = sizeFor (big).textSpace;
    // The dial is the largest square that fits above the label space and within the width, less 6.
    // A big knob 80 by 120 gets min(84, 80) - 6 = 74.
    const float diameter = juce::jmin (height - textSpace, width) - 6.0f;

    Dial dial;
    dial.radius = diameter * 0.5f;
    // The dial is centred across the width and its top sits 3 below the knob's top edge, so the
    // centre is radius + 3 down.
    dial.centre = { width * 0.5f, dial.radius + 3.0f };
    // The arcs run 4 inside the dial's edge, which leaves room for their stroke.
    dial.arcRadius = dial.radius - 4.0f;

    const auto square = juce::Rectangle<float> (dial.centre.x - dial.radius, 3.0f, diameter, diameter);
    // The value text is inset 12 % on every side: a 74 dial leaves a box about 56 square.
    const auto value = square.reduced (0.12f * diameter);
    dial.valueBox = { juce::roundToInt (value.getX()), juce::roundToInt (value.getY()),
                      juce::roundToInt (value.getWidth()), juce::roundToInt (value.getHeight()) };
    // The label fills the bottom textSpace of the knob, less 4 at the top.
    dial.labelBox = { 0, juce::roundToInt (height - textSpace + 4.0f), juce::roundToInt (width),
                      juce::roundToInt (textSpace - 4.0f) };
    return dial;
}

void BirdKnob::paint (juce::Graphics& g)
{
    if (param == nullptr)
        return;

    const auto& size = sizeFor (big);
    const auto dial = dialFor ((float) getWidth(), (float) getHeight(), big);
    // start is -2.4, so the track runs symmetrically from -2.4 to +2.4 radians.
    const float start = angleFor (0.0f);
    const float angle = angleFor (param->getValue());

    juce::Path track;
    track.addCentredArc (dial.centre.x, dial.centre.y, dial.arcRadius, dial.arcRadius, 0.0f, start, -start, true);
    g.setColour (palette::outline);
    g.strokePath (track, { trackThickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt });

    juce::Path value;
    // The value arc grows from the start angle to the value's angle; at value 0 it has no length.
    value.addCentredArc (dial.centre.x, dial.centre.y, dial.arcRadius, dial.arcRadius, 0.0f, start, angle, true);
    g.setColour (accent.withAlpha (0.75f));
    g.strokePath (value, { size.valueThickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded });

    // The bird is painted after both arcs so it sits on top of them.
    paintBird (g, dial, angle, size.birdSize, size.birdThickness);

    g.setColour (isMouseOverOrDragging() ? palette::text : palette::dim);
    g.setFont (valueFont (big));
    // One line only, squeezed horizontally down to 75 % before the text is cut.
    g.drawFittedText (param->getCurrentValueAsText(), dial.valueBox, juce::Justification::centred, 1, 0.75f);

    g.setColour (palette::dim);
    g.setFont (labelFont (big));
    g.drawText (label, dial.labelBox, juce::Justification::centredTop, true);
}

void BirdKnob::paintBird (juce::Graphics& g, const Dial& dial, float angle, float s, float thickness) const
{
    const auto tip = dial.pointAt (angle);

    g.setColour (accent.withAlpha (0.16f));
    // The glow is a circle 2.6 times the bird size across, centred on the tip: 23.4 for a big
    // knob.
    g.fillEllipse (juce::Rectangle<float> (2.6f * s, 2.6f * s).withCentre (tip));

    // Two wings meeting in a dip, across the radius: the bird turns with the knob.
    juce::Path bird;
    // The bird is built around the origin, with its wings along x and the dip 0.15 s below.
    // Rotating it by the angle keeps it across the radius, and translating it moves it onto the
    // tip.
    bird.startNewSubPath (-s, -0.35f * s);
    bird.quadraticTo (-0.4f * s, -0.55f * s, 0.0f, 0.15f * s);
    bird.quadraticTo (0.4f * s, -0.55f * s, s, -0.35f * s);

    g.setColour (accent);
    g.strokePath (bird, { thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded },
                  juce::AffineTransform::rotation (angle).translated (tip));
}

void BirdKnob::mouseDown (const juce::MouseEvent&)
{
    if (param == nullptr)
        return;

    // The start value is kept so that each drag step is measured against it and not against the
    // last step.
    dragStartValue = param->getValue();
    beginGesture();
}

void BirdKnob::mouseDrag (const juce::MouseEvent& e)
{
    if (param == nullptr)
        return;

    // Measured from the mouse-down point, so returning there restores the start value.
    const float perPixel = e.mods.isShiftDown() ? fineDragPerPixel : dragPerPixel;
    // The distance is positive when the mouse moves down, so moving up raises the value.
    // plainValueFor clamps any overshoot to the range.
    setAsPartOfGesture (dragStartValue - (float) e.getDistanceFromDragStartY() * perPixel);
}

void BirdKnob::mouseUp (const juce::MouseEvent&)
{
    // Ends the gesture that mouseDown began; both are skipped when there is no parameter.
    if (param != nullptr)
        endGesture();
}

void BirdKnob::mouseDoubleClick (const juce::MouseEvent&)
{
    // The default is a normalised value, which plainValueFor turns back into the parameter's own
    // value.
    if (param != nullptr)
        setAsCompleteGesture (param->getDefaultValue());
}

void BirdKnob::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // A sideways swipe on a trackpad has no vertical part: it must not turn the knob down.
    if (param == nullptr || wheel.deltaY == 0.0f)
        return;

    // Every wheel event moves the same 0.02 whatever its size, so 50 events cover the whole range.
    setAsCompleteGesture (param->getValue() + (wheel.deltaY > 0.0f ? wheelStep : -wheelStep));
}
} // namespace zr::nb::ui

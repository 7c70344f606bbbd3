// The flock view: its animation clock, its cached background and the scene drawn over it.

#include "FlockView.h"

#include "FlockHorizon.h"
#include "Fonts.h"
#include "NimbraProcessor.h"
#include "Palette.h"

namespace zr::nb::ui
{
namespace
{
// A 25 ms tick gives 40 frames a second.
constexpr int tickMilliseconds = 25;
constexpr float corner = 10.0f;
constexpr float smallText = 11.5f;
constexpr float counterText = 12.0f;

// The minus sign marks time before now; (0.25, 2) gives "-0.25 s".
juce::String secondsLabel (float seconds, int decimalPlaces)
{
    return "-" + juce::String (seconds, decimalPlaces) + " s";
}
} // namespace

// Any parameter pointer may be null, and readRaw then yields 0. The watcher starts or stops the
// timer as the view's showing state changes.
FlockView::FlockView (NimbraProcessor& processor)
    : processorRef (processor),
      bufferValue (processor.apvts.getRawParameterValue ("buffer")),
      freezeValue (processor.apvts.getRawParameterValue ("freeze")),
      positionValue (processor.apvts.getRawParameterValue ("position")),
      sprayValue (processor.apvts.getRawParameterValue ("spray")),
      showingWatcher (*this, [this] (bool showing) { animate (showing); })
{
    // Opaque means paint must cover every pixel, which the background image does.
    setOpaque (true);
}

void FlockView::animate (bool shouldAnimate)
{
    // Birds that nobody sees need not fly: each tick costs a frame of painting.
    if (shouldAnimate)
        startTimer (tickMilliseconds);
    else
        stopTimer();
}

FlockView::~FlockView()
{
    // Releases the cached picture here; as the first-declared member it would otherwise be
    // destroyed last.
    background = {};
}

void FlockView::timerCallback()
{
    // Geometry comes from the current size on every tick, so the birds follow a resize.
    flock.tick (processorRef.engine.snapshot, FlockGeometry::forSize (static_cast<float> (getWidth()), static_cast<float> (getHeight())));
    repaint();
}

bool FlockView::isFrozen() const noexcept
{
    const auto& engine = processorRef.engine;
    // Frozen when any one of three holds: the freeze parameter is above 0.5, the engine's freeze
    // setting is on, or sustain is held.
    return readRaw (freezeValue) > 0.5f || engine.settings.freeze.load() || engine.sustainHeld.load();
}

void FlockView::paint (juce::Graphics& g)
{
    const auto geometry = FlockGeometry::forSize (static_cast<float> (getWidth()), static_cast<float> (getHeight()));
    const float bufferSeconds = readRaw (bufferValue);
    const bool frozen = isFrozen();

    // The background goes first because it covers the whole view; everything else is drawn over
    // it.
    refreshBackground (g, bufferSeconds);

    paintLightBand (g, geometry, bufferSeconds);
    paintHorizon (g, geometry, frozen ? palette::seaGreen : palette::light);

    g.setColour (palette::outline);
    g.fillRect (juce::Rectangle<float> (FlockGeometry::margin, geometry.ground, geometry.span, 1.0f));
    paintRecordLine (g, geometry, frozen);

    // Birds come after the horizon and record line so they fly over them; the counter is drawn
    // last, over everything.
    birdPainter.paint (g, flock, geometry);

    paintCounter (g, geometry);
}

void FlockView::refreshBackground (juce::Graphics& g, float bufferSeconds)
{
    // The image is sized in physical pixels: a 400×300 view at scale 2 gives an 800×600 image.
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const int w = getWidth(), h = getHeight();

    if (background.isNull() || ! juce::approximatelyEqual (bufferSeconds, backgroundBuffer)
        || ! juce::approximatelyEqual (scale, backgroundScale) || w != backgroundWidth || h != backgroundHeight)
    {
        backgroundBuffer = bufferSeconds;
        backgroundScale = scale;
        backgroundWidth = w;
        backgroundHeight = h;

        // Opaque, with the corners outside the rounded shape in the editor's ground: it covers the
        // whole view, as an opaque view must, and is copied rather than blended every frame.
        background = juce::Image (juce::Image::RGB, juce::jmax (1, juce::roundToInt (static_cast<float> (w) * scale)),
                                  juce::jmax (1, juce::roundToInt (static_cast<float> (h) * scale)), true, juce::NativeImageType());
        juce::Graphics pictureGraphics (background);
        // Filled before the scale transform so the pixels outside the rounded shape take the
        // background colour.
        pictureGraphics.fillAll (palette::background);
        pictureGraphics.addTransform (juce::AffineTransform::scale (scale));
        renderBackground (pictureGraphics, bufferSeconds);
    }

    // Back at device resolution the picture is copied pixel for pixel (to the nearest whole pixel
    // where the view does not start on one), never resampled: a resampling costs more than the
    // whole rest of a frame.
    const juce::Graphics::ScopedSaveState state (g);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    // Scaling by 1/scale maps the device-resolution image back onto view coordinates.
    g.drawImageTransformed (background, juce::AffineTransform::scale (1.0f / scale));
}

void FlockView::renderBackground (juce::Graphics& g, float bufferSeconds) const
{
    const float w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    const auto geometry = FlockGeometry::forSize (w, h);
    const float left = FlockGeometry::margin;

    g.setGradientFill (juce::ColourGradient (palette::background, 0.0f, 0.0f,
                                             palette::gradient.interpolatedWith (palette::coral, 0.06f), 0.0f, h, false));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, corner);
    g.setColour (palette::outline);
    // The half-pixel offset and the one-pixel shrink keep the 1-pixel outline inside the bounds.
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), corner, 1.0f);

    g.setFont (plainFont (smallText));
    g.setColour (palette::dim);
    // Buffers under 10 s show one decimal: 8 gives "-8.0 s", and 12 gives "-12 s".
    g.drawText (secondsLabel (bufferSeconds, bufferSeconds < 10.0f ? 1 : 0), juce::Rectangle<float> (left, h - 38.0f, 80.0f, 16.0f),
                juce::Justification::centredLeft, true);

    // Time marks under the ground line, only where they leave room for the buffer's own label.
    for (const float t : { 0.25f, 0.5f, 1.0f, 2.0f, 4.0f, 8.0f })
    {
        // With an 8 s buffer the marks stop at 4, since 8 < 6.4 fails. The negated test also skips
        // every mark when the buffer value is NaN.
        if (! (t < 0.8f * bufferSeconds))
            continue;

        // For t 2 and a buffer of 8, the share is 0.25, its square root 0.5, so x = right −
        // 0.5·span. The 0.5 s floor matches the light band.
        const float x = geometry.xAt (t / juce::jmax (bufferSeconds, 0.5f));
        g.setColour (palette::outline);
        g.fillRect (juce::Rectangle<float> (x, geometry.ground, 1.0f, 4.0f));
        g.setColour (palette::faint);
        g.drawText (secondsLabel (t, t < 1.0f ? 2 : 0), juce::Rectangle<float> (x - 30.0f, h - 38.0f, 60.0f, 16.0f),
                    juce::Justification::centred, true);
    }

    for (const int semitones : { -24, -12, 12, 24 })
    {
        // yAt's mapping at pan 0, unclamped, since ±24 lies inside the pitch limit.
        const float y = geometry.centre - static_cast<float> (semitones) * (geometry.centre - FlockGeometry::pitchTop) / 24.0f;
        g.setColour (palette::outline.withAlpha (0.6f));
        g.fillRect (juce::Rectangle<float> (left, y, geometry.span, 0.5f));
        g.setColour (palette::faint);
        g.drawText ((semitones > 0 ? "+" : "") + juce::String (semitones), juce::Rectangle<float> (18.0f, y - 14.0f, 40.0f, 13.0f),
                    juce::Justification::centredLeft, true);
    }
}

void FlockView::paintLightBand (juce::Graphics& g, const FlockGeometry& geometry, float bufferSeconds) const
{
    // The stretch grains start from: Position plus or minus Spray, in buffer lengths.
    const float perSecond = 1.0f / juce::jmax (bufferSeconds, 0.5f);
    const float position = readRaw (positionValue), spray = readRaw (sprayValue);
    const float left = geometry.xAt ((position + spray) * perSecond);
    // For position 2, spray 1 and buffer 8, the band runs from 3/8 to 1/8 of a buffer back. The
    // near edge stops at the record head, and the band is never narrower than 2 pixels.
    const float right = geometry.xAt (juce::jmax (position - spray, 0.0f) * perSecond);
    const float height = geometry.ground - FlockGeometry::top;

    g.setColour (palette::seaGreen.withAlpha (0.07f));
    g.fillRect (juce::Rectangle<float> (left, FlockGeometry::top, juce::jmax (2.0f, right - left), height));
    g.setColour (palette::seaGreen.withAlpha (0.35f));
    // A 1.5-pixel line marks Position itself, centred on its x.
    g.fillRect (juce::Rectangle<float> (geometry.xAt (position * perSecond) - 0.75f, FlockGeometry::top, 1.5f, height));
}

void FlockView::paintHorizon (juce::Graphics& g, const FlockGeometry& geometry, juce::Colour colour)
{
    const auto& engine = processorRef.engine;
    // Engine values are read afresh each frame; traceHorizon clamps the unclamped Buffer setting
    // itself.
    traceHorizon (horizon, { engine.overview, engine.writeIndex.load(), engine.ringSize.load(), engine.settings.buffer.load() },
                  geometry, getWidth());

    g.setColour (colour.withAlpha (0.16f));
    g.fillPath (horizon);
    g.setColour (colour.withAlpha (0.45f));
    g.strokePath (horizon, juce::PathStrokeType (1.0f));
}

void FlockView::paintRecordLine (juce::Graphics& g, const FlockGeometry& geometry, bool frozen) const
{
    g.setColour (frozen ? palette::seaGreen : palette::coral);
    // A 2-pixel line centred on the record head, from the band's top to the ground.
    g.fillRect (juce::Rectangle<float> (geometry.right - 1.0f, FlockGeometry::top, 2.0f, geometry.ground - FlockGeometry::top));

    g.setFont (plainFont (smallText));
    g.setColour (palette::dim);
    g.drawText (frozen ? "frozen" : "now", juce::Rectangle<float> (geometry.right - 80.0f, geometry.ground + 6.0f, 80.0f, 16.0f),
                juce::Justification::centredRight, true);
}

void FlockView::paintCounter (juce::Graphics& g, const FlockGeometry& geometry) const
{
    const auto& engine = processorRef.engine;
    const int held = engine.heldCount.load();

    juce::String counter;
    // The held-notes part appears only when notes are held, as in "3 notes held   12 grains".
    if (held > 0)
        counter << held << " notes held   ";
    counter << engine.activeGrains.load() << " grains";

    g.setColour (palette::dim);
    g.setFont (plainFont (counterText));
    // Right-aligned in a box ending 10 pixels left of the record head.
    g.drawText (counter, juce::Rectangle<float> (geometry.right - 300.0f, 5.0f, 290.0f, 14.0f), juce::Justification::centredRight, true);
}

} // namespace zr::nb::ui

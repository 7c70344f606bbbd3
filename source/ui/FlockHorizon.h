#pragma once

#include "FlockGeometry.h"
#include "GrainEngine.h"

#include <juce_graphics/juce_graphics.h>

namespace zr::nb::ui
{
/** What the horizon is drawn from: the engine's peak overview and where recording stands in it. */
struct HorizonSource
{
    const std::array<nimbra::Relaxed<float>, nimbra::GrainEngine::overviewBins>& overview;
    int writeIndex = 0;
    int ringSize = 1;
    float bufferSeconds = 8.0f; // the engine's Buffer setting, unclamped
};

/** Replaces `path` by the closed outline of the audio recorded over the last buffer length,
    standing on the ground line: point i of n shows the audio (1 - i/n)² buffer lengths back, the
    birds' own mapping read backwards, so every bird flies above the audio it reads. The
    loudest point stands 34 pixels high, a silent one 3.

    A view too narrow to hold two points gets a flat line along the ground. */
void traceHorizon (juce::Path& path, const HorizonSource& source, const FlockGeometry& geometry, int viewWidth);

} // namespace zr::nb::ui

// What the editor draws: one record per grain slot and a 512-bin peak overview of the recording.

#include "DspBlocks.h"
#include "GrainEngine.h"
#include "RingWrap.h"

#include <cmath>

namespace nimbra
{

void GrainEngine::publishSnapshot() noexcept
{
    const double bufferSamples = static_cast<double> (bufferSeconds()) * sampleRate;
    const int head = writeIndex;
    const int size = ringSize;

    for (size_t i = 0; i < grains.size(); ++i)
    {
        const Grain& g = grains[i];
        GrainSnapshot& s = snapshot[i];
        s.active = g.active;
        if (! g.active)
            continue; // an ended grain keeps its last picture

        s.position = static_cast<float> (wrapIntoRing (head - g.readPos, static_cast<double> (size)) / bufferSamples);
        s.pitch = g.uiPitch;
        s.level = g.uiEnvLevel;
        s.pan = g.uiPan;
        s.reversed = g.reversed;
        s.progress = static_cast<float> (g.age) / static_cast<float> (g.length);
    }
}

void GrainEngine::updateOverview (int index) noexcept
{
    const auto at = static_cast<size_t> (index);
    overviewPeak = std::max (overviewPeak, std::max (std::abs (ringLeft[at]), std::abs (ringRight[at])));

    const int binSize = ringSize / overviewBins;
    if (++overviewCount < binSize)
        return;

    overview[static_cast<size_t> ((index / std::max (binSize, 1)) % overviewBins)] = overviewPeak;
    overviewPeak = 0.0f;
    overviewCount = 0;
}

} // namespace nimbra

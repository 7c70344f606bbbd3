// The horizon: the recorded audio's peaks as a skyline under the flock.

#include "FlockHorizon.h"

#include <cmath>

namespace zr::nb::ui
{
namespace
{
constexpr int bins = nimbra::GrainEngine::overviewBins;
constexpr float ringSeconds = 16.0f;
constexpr float baseHeight = 3.0f;  // silence still shows as a line above the ground
constexpr float peakHeight = 31.0f; // added for the loudest point
constexpr float quietestPeak = 0.02f; // quiet audio is not scaled up beyond this

int binOf (float share) noexcept
{
    return std::clamp (static_cast<int> ((share - std::floor (share)) * static_cast<float> (bins)), 0, bins - 1);
}

/** The overview read point by point, the newest bin (still being filled) merged with the one
    before it so the horizon does not drop at the record head. */
class HorizonReader
{
public:
    HorizonReader (const HorizonSource& s, int pointCount) noexcept
        : source (s),
          head (static_cast<float> (s.writeIndex) / static_cast<float> (s.ringSize)),
          length (std::clamp (s.bufferSeconds, 0.5f, ringSeconds) / ringSeconds),
          headBin (std::clamp (static_cast<int> (head * static_cast<float> (bins)), 0, bins - 1)),
          n (static_cast<float> (pointCount))
    {
    }

    float peakAt (int i) const noexcept
    {
        const float back = 1.0f - static_cast<float> (i) / n;
        const int bin = binOf (head - back * back * length);
        const float value = source.overview[static_cast<size_t> (bin)].load();

        if (bin != headBin)
            return value;

        return std::max (source.overview[static_cast<size_t> ((bin + bins - 1) % bins)].load(), value);
    }

private:
    const HorizonSource& source;
    float head, length;
    int headBin;
    float n;
};
} // namespace

void traceHorizon (juce::Path& path, const HorizonSource& source, const FlockGeometry& geometry, int viewWidth)
{
    const float left = FlockGeometry::margin;
    const float ground = geometry.ground;
    const int n = (viewWidth - 32) / 2;

    path.clear();
    path.startNewSubPath (left, ground);

    if (n > 0)
    {
        const HorizonReader reader (source, n);

        float peak = quietestPeak;
        for (int i = 0; i <= n; ++i)
            peak = std::max (peak, reader.peakAt (i));

        for (int i = 0; i <= n; ++i)
            path.lineTo (left + static_cast<float> (i) * geometry.span / static_cast<float> (n),
                         ground - (baseHeight + peakHeight * std::sqrt (reader.peakAt (i) / peak)));
    }

    path.lineTo (geometry.right, ground);
    path.closeSubPath();
}

} // namespace zr::nb::ui

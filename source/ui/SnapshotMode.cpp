// The snapshot request read from the environment and the picture written without losing an earlier one.
#include "SnapshotMode.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zr::nb::ui
{
namespace
{
// The fallback is returned when the variable is not set.
juce::String variable (const char* name, const char* fallback)
{
    return juce::SystemStats::getEnvironmentVariable (name, fallback);
}

// The double is clamped before the cast, since converting an out-of-range double to int is
// undefined: 1e12 gives INT_MAX. NaN gives 0.
int saturatedMs (double ms) noexcept
{
    constexpr double largest = std::numeric_limits<int>::max();
    if (std::isnan (ms))
        return 0;
    return static_cast<int> (std::clamp (ms, -largest, largest));
}
} // namespace

int SnapshotRequest::freezeDelayMs() const noexcept
{
    // freezeAt is truncated to whole milliseconds: 1.2345 s gives 1234 + 600 = 1834. A negative
    // freezeAt still yields a number (-1 gives -400), so "never" has to be read from freezeAt
    // itself.
    return saturatedMs (setUpDelayMs + std::trunc (freezeAt * 1000.0));
}

int SnapshotRequest::pictureDelayMs() const noexcept
{
    // With the default wait of 4 s this is 4000 + 600 = 4600.
    return saturatedMs (waitSeconds * 1000.0 + setUpDelayMs);
}

std::optional<SnapshotRequest> readSnapshotRequest()
{
    SnapshotRequest request;
    request.path = variable ("NIMBRA_SNAPSHOT", "");
    if (request.path.isEmpty())
        return std::nullopt;

    // Text that is not a number reads as 0.
    request.preset = variable ("NIMBRA_PRESET", "-1").getIntValue();
    request.page = variable ("NIMBRA_PAGE", "0").getIntValue();
    request.waitSeconds = variable ("NIMBRA_WAIT", "4").getIntValue();
    request.manual = variable ("NIMBRA_MANUAL", "0").getIntValue() != 0;
    request.freezeAt = variable ("NIMBRA_FREEZE_AT", "-1").getDoubleValue();
    return request;
}

bool writePngReplacing (const juce::Image& image, const juce::File& target)
{
    if (! image.isValid())
        return false;

    // The hidden temporary file lies beside target, so the final move stays within one folder; it
    // is deleted when it leaves scope unless it was moved over target.
    const juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    {
        // Unbuffered, so that a short write shows in the result of the write itself.
        juce::FileOutputStream out (temporary.getFile(), 0);
        if (! out.openedOk())
            return false;

        juce::PNGImageFormat png;
        if (! png.writeImageToStream (image, out))
            return false;

        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    // The inner scope has closed the stream by now, so the file that replaces target is complete.
    return temporary.overwriteTargetFileWithTemporary();
}
} // namespace zr::nb::ui

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace zr::nb::ui
{
/** What the snapshot environment variables ask a freshly opened editor to do. */
struct SnapshotRequest
{
    juce::String path;         // NIMBRA_SNAPSHOT: the PNG to write
    int preset = -1;           // NIMBRA_PRESET: list index to load; negative loads none
    int page = 0;              // NIMBRA_PAGE
    int waitSeconds = 4;       // NIMBRA_WAIT: after the set-up step
    bool manual = false;       // NIMBRA_MANUAL: open the manual and picture the whole window
    double freezeAt = -1.0;    // NIMBRA_FREEZE_AT: seconds after the set-up step's delay; negative never

    static constexpr int setUpDelayMs = 600;

    /** Milliseconds from the editor's construction; huge values saturate rather than overflow. */
    int freezeDelayMs() const noexcept;
    int pictureDelayMs() const noexcept;
};

/** The request in the environment, or nothing when NIMBRA_SNAPSHOT is empty or absent; the other
    variables are read only when it is set. */
std::optional<SnapshotRequest> readSnapshotRequest();

/** Writes image as a PNG beside target and moves it over target, so an earlier picture stays
    until the new one is complete. False, with any earlier file untouched, when that fails. */
bool writePngReplacing (const juce::Image& image, const juce::File& target);
} // namespace zr::nb::ui

#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>
#include <string>

/** True when file is a regular file, after links are followed. A pipe, device, socket or folder is
    not: opening one could block, and reading one might never end. */
bool isRegularFile (const juce::File& file);

/** The whole content of a regular file (see isRegularFile) of at most `largest` bytes; nothing for
    anything else, or for a file that grows past its size while it is read. */
std::optional<std::string> readRegularFile (const juce::File& file, std::uintmax_t largest);

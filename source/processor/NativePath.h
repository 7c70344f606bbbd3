#pragma once

#include <juce_core/juce_core.h>

#include <filesystem>

/** The path of file as the system spells it: UTF-16 on Windows, where a path made from a narrow
    string would be read in the ANSI code page, and the bytes of its UTF-8 elsewhere. */
std::filesystem::path nativePath (const juce::File& file);

/** The File of a path that the system gave, its name kept exactly as the system spells it. */
juce::File fileAt (const std::filesystem::path& path);

/** The file's name without its extension, as valid text: a name from the system may hold bytes
    that are not UTF-8 or, on Windows, an unpaired surrogate (see validUtf8). */
juce::String fileNameWithoutExtension (const juce::File& file);

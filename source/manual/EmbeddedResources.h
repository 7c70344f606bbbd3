#pragma once

#include <juce_core/juce_core.h>

// The manual's files as embedded at build time: the two texts first, then the pictures.
namespace zr::manual
{
/** The number of embedded files. */
extern const int resourceCount;

/** Symbol names ("en_md", "topbar_jpg", ...): file names without the characters an identifier
    cannot hold, the dot written as an underscore. */
extern const char* const* const resourceSymbolNames;

/** File names ("en.md", "topbar.jpg", ...), index for index with the symbol names. */
extern const char* const* const resourceFileNames;

/** The bytes of a file, which live as long as the program; null and 0 when there is none. */
struct EmbeddedFile
{
    const char* data = nullptr;
    int size = 0;
};

/** Looks a symbol name up by its hash (h = 31 h + signed byte). A null or empty name, or one whose
    hash matches no file, gives null and a size of 0. */
const char* embeddedResource (const char* symbolName, int& size);

/** Looks a file name up exactly (case-sensitive, no folders). */
EmbeddedFile findResource (const juce::String& fileName);
} // namespace zr::manual

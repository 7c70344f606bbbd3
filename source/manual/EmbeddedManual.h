#pragma once

#include "ManualView.h"

#include <map>
#include <memory>

// The manual built from its embedded texts and pictures.
namespace zr::manual
{
/** Decoded pictures by file name; a null image records a name that has no picture. */
using PictureCache = std::map<juce::String, juce::Image>;

/** The picture for a file name from the cache, or looked up, decoded and cached on first use. */
juce::Image loadImage (PictureCache& cache, const juce::String& fileName);

/** The image provider of one view: it owns the view's cache, shared only with its own copies. */
struct EmbeddedPictures
{
    std::shared_ptr<PictureCache> cache = std::make_shared<PictureCache>();

    juce::Image operator() (const juce::String& fileName) const { return loadImage (*cache, fileName); }
};

/** A new manual view over the embedded English and Spanish texts, with its own picture cache. */
std::unique_ptr<ManualView> makeEmbedded (Theme theme);
} // namespace zr::manual

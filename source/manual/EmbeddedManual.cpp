#include "EmbeddedManual.h"

#include "EmbeddedResources.h"

namespace zr::manual
{
juce::Image loadImage (PictureCache& cache, const juce::String& fileName)
{
    if (const auto cached = cache.find (fileName); cached != cache.end())
        return cached->second;

    juce::Image image;

    // Decoded for this cache alone: JUCE's own image cache would keep it, and a timer, past the view.
    if (const auto file = findResource (fileName); file.data != nullptr)
        image = juce::ImageFileFormat::loadFrom (file.data, (size_t) file.size);

    cache.emplace (fileName, image);
    return image;
}

std::unique_ptr<ManualView> makeEmbedded (Theme theme)
{
    std::map<juce::String, juce::String> pages;

    for (const juce::String code : { "en", "es" })
        if (const auto file = findResource (code + ".md"); file.data != nullptr)
            pages[code] = juce::String::fromUTF8 (file.data, file.size);

    return std::make_unique<ManualView> (std::move (pages), EmbeddedPictures {}, theme);
}
} // namespace zr::manual

#include "EmbeddedResources.h"

#include <NimbraManualData.h>

namespace zr::manual
{
const int resourceCount = NimbraManualData::namedResourceListSize;
const char* const* const resourceSymbolNames = NimbraManualData::namedResourceList;
const char* const* const resourceFileNames = NimbraManualData::originalFilenames;

const char* embeddedResource (const char* symbolName, int& size)
{
    // The generated lookup hashes the name exactly as the lists are keyed and compares only the hash.
    return NimbraManualData::getNamedResource (symbolName, size);
}

EmbeddedFile findResource (const juce::String& fileName)
{
    for (int i = 0; i < resourceCount; ++i)
    {
        if (fileName == juce::String::fromUTF8 (resourceFileNames[i]))
        {
            EmbeddedFile file;
            file.data = embeddedResource (resourceSymbolNames[i], file.size);
            return file;
        }
    }

    return {};
}
} // namespace zr::manual

#include "RegularFile.h"

#include "NativePath.h"

#include <filesystem>
#include <fstream>

bool isRegularFile (const juce::File& file)
{
    std::error_code error;
    return std::filesystem::is_regular_file (nativePath (file), error);
}

std::optional<std::string> readRegularFile (const juce::File& file, std::uintmax_t largest)
{
    const auto path = nativePath (file);
    std::error_code error;
    if (! std::filesystem::is_regular_file (path, error))
        return std::nullopt;

    const auto size = std::filesystem::file_size (path, error);
    if (error || size > largest)
        return std::nullopt;

    // One byte more than the size found: a file that grew after its size was taken is refused, not
    // read in part.
    std::ifstream in (path, std::ios::binary);
    std::string bytes (static_cast<size_t> (size) + 1, '\0');
    in.read (bytes.data(), static_cast<std::streamsize> (bytes.size()));
    if (in.bad() || in.gcount() > static_cast<std::streamsize> (size))
        return std::nullopt;

    bytes.resize (static_cast<size_t> (in.gcount()));
    return bytes;
}

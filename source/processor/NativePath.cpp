/*
 * Converts between juce::File and std::filesystem::path in both directions, keeping the system's
 * own spelling of a name, and derives a displayable stem from that native spelling.
 */
#include "NativePath.h"

#include "Utf8.h"

#include <string>

std::filesystem::path nativePath (const juce::File& file)
{
   #if JUCE_WINDOWS
    // Built from UTF-16, so Windows does not read the name through the ANSI code page.
    return std::filesystem::path (file.getFullPathName().toWideCharPointer().getAddress());
   #else
    return std::filesystem::path (file.getFullPathName().toStdString());
   #endif
}

juce::File fileAt (const std::filesystem::path& path)
{
   #if JUCE_WINDOWS
    return juce::File::createFileWithoutCheckingPath (juce::String (path.c_str()));
   #else
    // Copied byte for byte: JUCE's conversion from a C string miscounts bytes that are not UTF-8.
    const auto& bytes = path.native();
    const juce::String text (juce::CharPointer_UTF8 (bytes.data()), juce::CharPointer_UTF8 (bytes.data() + bytes.size()));
    return juce::File::createFileWithoutCheckingPath (text);
   #endif
}

juce::String fileNameWithoutExtension (const juce::File& file)
{
    // Taken from the native path, so any bytes or surrogates the system holds are made valid by
    // the conversion below.
    const auto stem = nativePath (file).stem().native();
   #if JUCE_WINDOWS
    const auto text = utf8FromUtf16 (std::u16string (stem.begin(), stem.end()));
   #else
    const auto text = validUtf8 (stem);
   #endif
    return juce::String::fromUTF8 (text.data(), static_cast<int> (text.size()));
}

#include "PresetFiles.h"

namespace
{
// Leaves room for ".json" and for the temporary file's suffix within the usual 255-byte name limit.
constexpr size_t maxStemBytes = 200;

bool isControl (juce::juce_wchar c)
{
    return c < 0x20 || (c >= 0x7f && c <= 0x9f);
}

juce::String withoutControlCharacters (const juce::String& text)
{
    juce::String kept;
    for (auto c : text)
        if (! isControl (c))
            kept += juce::String::charToString (c);
    return kept;
}

juce::String cutToUtf8Bytes (const juce::String& text, size_t maxBytes)
{
    juce::String kept;
    size_t bytes = 0;
    for (auto c : text)
    {
        bytes += juce::CharPointer_UTF8::getBytesRequiredFor (c);
        if (bytes > maxBytes)
            break;
        kept += juce::String::charToString (c);
    }
    return kept;
}
} // namespace

juce::String presetFileStem (const juce::String& presetName)
{
    // A leading "~" would make the name a home-relative path; a leading "." hides the file.
    const auto legal = juce::File::createLegalFileName (withoutControlCharacters (presetName))
                           .trimCharactersAtStart ("~.");
    return cutToUtf8Bytes (legal, maxStemBytes);
}

juce::File presetFileIn (const juce::File& folder, const juce::String& presetName)
{
    const auto stem = presetFileStem (presetName);
    if (stem.isEmpty())
        return {};

    const auto file = folder.getChildFile (stem + ".json");
    return file.getParentDirectory() == folder ? file : juce::File();
}

bool replaceFileContent (const juce::File& target, const juce::String& text)
{
    const juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    {
        // Unbuffered, so that a short write shows in the result of write() itself.
        juce::FileOutputStream out (temporary.getFile(), 0);
        if (! out.openedOk())
            return false;

        const auto utf8 = text.toUTF8();
        if (! out.write (utf8.getAddress(), utf8.sizeInBytes() - 1))
            return false;

        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    return temporary.overwriteTargetFileWithTemporary();
}

#include "Utf8.h"

bool isValidUtf8 (std::string_view text)
{
    for (size_t i = 0; i < text.size();)
    {
        const auto lead = static_cast<unsigned char> (text[i]);
        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        size_t extra = 0;
        char32_t codePoint = 0, smallest = 0;
        if ((lead & 0xe0) == 0xc0)
            extra = 1, codePoint = lead & 0x1fu, smallest = 0x80;
        else if ((lead & 0xf0) == 0xe0)
            extra = 2, codePoint = lead & 0x0fu, smallest = 0x800;
        else if ((lead & 0xf8) == 0xf0)
            extra = 3, codePoint = lead & 0x07u, smallest = 0x10000;
        else
            return false;

        if (text.size() - i <= extra)
            return false;

        for (size_t k = 1; k <= extra; ++k)
        {
            const auto next = static_cast<unsigned char> (text[i + k]);
            if ((next & 0xc0) != 0x80)
                return false;
            codePoint = (codePoint << 6) | (next & 0x3fu);
        }

        if (codePoint < smallest || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
            return false;
        i += extra + 1;
    }
    return true;
}

bool appendUtf8 (std::string& text, char32_t codePoint)
{
    if (codePoint == 0 || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
        return false;

    const auto byte = [&text] (char32_t bits) { text += static_cast<char> (bits); };
    if (codePoint < 0x80)
    {
        byte (codePoint);
    }
    else if (codePoint < 0x800)
    {
        byte (0xc0 | (codePoint >> 6));
        byte (0x80 | (codePoint & 0x3f));
    }
    else if (codePoint < 0x10000)
    {
        byte (0xe0 | (codePoint >> 12));
        byte (0x80 | ((codePoint >> 6) & 0x3f));
        byte (0x80 | (codePoint & 0x3f));
    }
    else
    {
        byte (0xf0 | (codePoint >> 18));
        byte (0x80 | ((codePoint >> 12) & 0x3f));
        byte (0x80 | ((codePoint >> 6) & 0x3f));
        byte (0x80 | (codePoint & 0x3f));
    }
    return true;
}

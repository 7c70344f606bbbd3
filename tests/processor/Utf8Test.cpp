// Text from outside made valid UTF-8, as names are where they enter the processor.
#include "Utf8.h"

#include <gtest/gtest.h>

#include <string>

TEST (Utf8, MalformedSequencesBecomeOneReplacementEachAndPairsTheirCharacter)
{
    const struct
    {
        const char* text;
        const char* valid;
    } cases[] = {
        { u8"plain caf\u00e9 \u20ac \U0001F3B9", u8"plain caf\u00e9 \u20ac \U0001F3B9" },
        { "Caf\xe9", u8"Caf\uFFFD" },
        { "\xe9t\xe9", u8"\uFFFDt\uFFFD" },
        { "a\x80\xbfz", u8"a\uFFFD\uFFFDz" },
        { "\xc0\x80", u8"\uFFFD" },                                // overlong zero
        { "\xe0\x80\xaf", u8"\uFFFD" },                            // overlong slash
        { "\xf0\x9f\x8e", u8"\uFFFD" },                            // cut short at the end
        { "\xf0\x9f" "a", u8"\uFFFDa" },                           // cut short before a letter
        { "\xf8\x88\x80\x80\x80", u8"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD" }, // no such lead byte
        { "\xf4\x90\x80\x80", u8"\uFFFD" },                        // above U+10FFFF
        { "\xed\xa0\x80", u8"\uFFFD" },                            // lone high surrogate
        { "\xed\xb0\xa6", u8"\uFFFD" },                            // lone low surrogate
        { "\xed\xa0\xbd\xed\xb0\xa6", u8"\U0001F426" },            // a pair written apart
        { "\xed\xb0\xa6\xed\xa0\xbd", u8"\uFFFD\uFFFD" },          // the wrong way round
        { "\xed\xa0\xbd\xed\xa0\xbd\xed\xb0\xa6", u8"\uFFFD\U0001F426" },
        { "\xed\xa0\xbd" "a", u8"\uFFFDa" },
        { "", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto valid = validUtf8 (c.text);
        EXPECT_EQ (valid, c.valid);
        EXPECT_TRUE (isValidUtf8 (valid));
        EXPECT_EQ (isValidUtf8 (c.text), valid == c.text);
    }

    EXPECT_EQ (validUtf8 (std::string ("a\0b", 3)), u8"a\uFFFDb");
}

TEST (Utf8, Utf16NamesBecomeValidUtf8)
{
    const struct
    {
        std::u16string units;
        const char* utf8;
    } cases[] = {
        { u"Caf\u00e9 \u65e5", u8"Caf\u00e9 \u65e5" },
        { u"\U0001F426", u8"\U0001F426" },
        { { 0xd800 }, u8"\uFFFD" },
        { { 0xdc26, 'x' }, u8"\uFFFDx" },
        { { 'a', 0xd83d }, u8"a\uFFFD" },
        { { 0xd83d, 0xd83d, 0xdc26 }, u8"\uFFFD\U0001F426" },
        { { 0xdc26, 0xd83d }, u8"\uFFFD\uFFFD" },
        { { 'a', 0, 'b' }, u8"a\uFFFDb" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (utf8FromUtf16 (c.units), c.utf8) << c.utf8;
}

#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

/** Bounds that a preset document stays far within (a preset holds one object of about 50 keys). */
struct JsonBounds
{
    static constexpr int deepestNesting = 16;
    static constexpr int mostKeys = 1024;       // in the whole document
    static constexpr size_t longestNumber = 32; // characters
};

/** Says whether to build an object's member, given the keys (UTF-8) from the top level down to it. */
using JsonMemberFilter = std::function<bool (const std::vector<std::string>& keys)>;

/** Reads JSON text from outside (a preset file) into a juce::var, by this reader alone, so that no
    general parser sees it: standard JSON whose top level is an object or an array, plus the "\a"
    escape that juce::JSON writes. Void when the text is not valid UTF-8, is not such JSON, holds a
    number beyond a double's range, an empty or "\u0000"-holding key, or breaks a bound of
    JsonBounds. An escaped lone surrogate reads as U+FFFD. A key given twice keeps its last value;
    whole numbers that fit become integers, as with juce::JSON.

    With a filter, only the members it accepts are built, and arrays without their elements; the
    rest is checked all the same, so a document is read or refused as a whole. */
juce::var parseBoundedJson (std::string_view text, const JsonMemberFilter& keep = {});

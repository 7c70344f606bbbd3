#pragma once

#include <juce_core/juce_core.h>

/** text as well-formed UTF-8 (see validUtf8): the form in which a name must enter the processor,
    since JUCE's strings step past the end of one that is not. */
juce::String withValidUtf8 (const juce::String& text);

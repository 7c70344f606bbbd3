#pragma once

#include <juce_core/juce_core.h>

/** Why JUCE's standalone shell could not read the settings file at `file` safely; empty when it
    can, or when there is no file. The file must be a regular one, of at most
    SettingsBounds::largestFile bytes, that readSettings reads; and of its values, the plug-in
    state ("filterState", base64 after a byte count and a '.') must count no more bytes than its
    characters hold, any that JUCE parses as XML (those starting with '<') must read as
    XmlOutline reads them, and the audio setup ("audioSetup") must give no channel mask longer than
    SettingsBounds::longestChannelMask. */
juce::String settingsFileProblem (const juce::File& file);

/** Renames a settings file that settingsFileProblem finds fault with to a new name beside it
    (".bad" added), so that JUCE starts on its defaults and the user's file is kept, and says so in
    one line on standard error that names both paths. False when such a file could not be moved:
    it is still there, and JUCE must not be given it. */
bool setAsideUnusableSettingsFile (const juce::File& file);

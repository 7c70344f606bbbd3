#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <optional>
#include <string>

/** Points HOME at a fresh temporary folder for one test, so nothing touches the real ~/.config. */
class PresetTestHome
{
public:
    PresetTestHome()
    {
        home.createDirectory();
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        unsetenv ("XDG_CONFIG_HOME");
    }

    ~PresetTestHome()
    {
        restore ("HOME", savedHome);
        restore ("XDG_CONFIG_HOME", savedConfigHome);
        home.deleteRecursively();
    }

    PresetTestHome (const PresetTestHome&) = delete;
    PresetTestHome& operator= (const PresetTestHome&) = delete;

    /** Where the processor keeps user presets while this home is in place. */
    juce::File presetFolder() const { return home.getChildFile (".config/Tarvix/Nimbra/Presets"); }

    // Unique per instance: CTest runs tests in parallel processes, which must never share a home.
    const juce::File home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getChildFile ("nimbra_test_home_" + juce::Uuid().toString());

private:
    static std::optional<std::string> read (const char* name)
    {
        const char* value = std::getenv (name);
        return value != nullptr ? std::optional<std::string> (value) : std::nullopt;
    }

    static void restore (const char* name, const std::optional<std::string>& value)
    {
        if (value)
            setenv (name, value->c_str(), 1);
        else
            unsetenv (name);
    }

    const std::optional<std::string> savedHome = read ("HOME");
    const std::optional<std::string> savedConfigHome = read ("XDG_CONFIG_HOME");
};

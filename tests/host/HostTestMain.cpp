// The hosting tests' main: an empty home for the plug-in's presets, and an X server of their own for
// the editor that a host opens.
#include "VirtualDisplay.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);

    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("nimbra_host_tests_" + juce::Uuid().toString());
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    unsetenv ("XDG_CONFIG_HOME");

    std::optional<VirtualDisplay> display;
    if (! testing::GTEST_FLAG (list_tests))
    {
        display.emplace();
        if (! display->isRunning())
        {
            std::fprintf (stderr, "Xvfb could not be started (Debian package xvfb)\n");
            return 1;
        }
        VirtualDisplay::ignoreXErrors();
    }

    int result = 0;
    {
        const juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }
    home.deleteRecursively();
    return result;
}

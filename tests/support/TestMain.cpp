// Runs the JUCE-side tests with a message manager in place and turns every jassert into a failure.
#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

#include <cstdlib>

#if NIMBRA_TESTS_NEED_DISPLAY
 #include "VirtualDisplay.h"
 #include <optional>
#endif

namespace
{
class FailingLogger final : public juce::Logger
{
    void logMessage (const juce::String& message) override
    {
        if (message.containsIgnoreCase ("JUCE Assertion failure"))
            ADD_FAILURE() << message;
    }
};
} // namespace

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    // Processors read the user's preset folder: give every test program an empty home of its own.
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("nimbra_tests_" + juce::Uuid().toString());
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    unsetenv ("XDG_CONFIG_HOME");

#if NIMBRA_TESTS_NEED_DISPLAY
    // Windows, menus and dialogs need an X server of their own; listing the tests does not.
    std::optional<VirtualDisplay> display;
    if (! ::testing::GTEST_FLAG (list_tests))
    {
        display.emplace();
        if (! display->isRunning())
        {
            std::fprintf (stderr, "Xvfb could not be started (Debian package xvfb)\n");
            return 1;
        }
        VirtualDisplay::ignoreXErrors();
    }
#else
    // Without a DISPLAY JUCE tries display :0; a server there (a desktop's, or another program's
    // Xvfb) must not take part in tests that draw off screen, nor end them when it goes away.
    setenv ("DISPLAY", ":nimbra-tests-draw-off-screen", 1);
#endif

    juce::ScopedJuceInitialiser_GUI juce;
    FailingLogger logger;
    juce::Logger::setCurrentLogger (&logger);
    const int result = RUN_ALL_TESTS();
    juce::Logger::setCurrentLogger (nullptr);
    home.deleteRecursively();
    return result;
}

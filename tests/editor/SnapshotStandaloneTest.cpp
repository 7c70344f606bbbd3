// Snapshot mode end to end: the real standalone program on this test's X server writes its picture.
#include "Palette.h"
#include "ScopedFileSizeLimit.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <map>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

// The process environment, walked below to build the child's environment; POSIX does not require a
// header to declare it.
extern char** environ;

namespace
{
/** The standalone program started with extra environment variables, its output in a log file;
    an interrupt ends it with the object. */
class Standalone
{
public:
    // HOME and every NIMBRA_ entry of this process are dropped before the copy, so a value set for
    // the whole test run cannot reach the child or duplicate one given in `variables`; HOME then
    // points at the test directory.
    Standalone (const juce::File& home, const std::map<juce::String, juce::String>& variables)
        : log (home.getChildFile ("standalone.log"))
    {
        // Owns the strings that envp points into, so it must outlive the posix_spawn call and must
        // not grow after envp is filled.
        std::vector<std::string> environment;
        for (char** entry = environ; *entry != nullptr; ++entry)
            if (! juce::String (*entry).startsWith ("HOME=") && ! juce::String (*entry).startsWith ("NIMBRA_"))
                environment.emplace_back (*entry);
        environment.push_back ("HOME=" + home.getFullPathName().toStdString());
        for (const auto& [name, value] : variables)
            environment.push_back ((name + "=" + value).toStdString());

        // posix_spawn takes a null-terminated array of char pointers, hence the trailing nullptr.
        std::vector<char*> envp;
        for (auto& entry : environment)
            envp.push_back (entry.data());
        envp.push_back (nullptr);

        // SetUp asserts this variable is non-empty; the same path is also passed as argv[0].
        const auto program = juce::SystemStats::getEnvironmentVariable ("NIMBRA_STANDALONE", {}).toStdString();
        char* argv[] = { const_cast<char*> (program.c_str()), nullptr };

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        const auto logPath = log.getFullPathName().toStdString();
        // The child's descriptor 1 is opened on the log, truncated at each start; the dup2 after
        // it copies that descriptor onto 2, so stderr lands in the same log only because the open
        // comes first.
        posix_spawn_file_actions_addopen (&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2 (&actions, 1, 2);
        // On failure pid is -1, so started() is false and the destructor sends no signal.
        if (posix_spawn (&pid, program.c_str(), &actions, nullptr, argv, envp.data()) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy (&actions);
    }

    // Waiting for the interrupted child means its log and picture are final, and no child is left
    // running when TearDown deletes the directory.
    ~Standalone()
    {
        // Guards kill, since kill with -1 would signal every process the test may signal.
        if (pid > 0)
        {
            kill (pid, SIGINT);
            waitpid (pid, nullptr, 0);
        }
    }

    bool started() const { return pid > 0; }
    // Rereads the whole log on each call, so it can be polled while the program runs.
    juce::String output() const { return log.loadFileAsString(); }

private:
    juce::File log;
    pid_t pid = -1;
};

class SnapshotStandalone : public ::testing::Test
{
protected:
    // A fresh UUID per fixture keeps each test's directory, log and picture apart.
    const juce::File home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getChildFile ("nimbra_snapshot_test_" + juce::Uuid().toString());
    const juce::File picture = home.getChildFile ("shot.png");

    void SetUp() override
    {
        ASSERT_TRUE (home.createDirectory());
        ASSERT_TRUE (juce::SystemStats::getEnvironmentVariable ("NIMBRA_STANDALONE", {}).isNotEmpty())
            << "NIMBRA_STANDALONE names the standalone program";
    }

    void TearDown() override { home.deleteRecursively(); }

    /** The picture once a PNG is in place, or an invalid image after 30 s. */
    juce::Image waitForPicture() const
    {
        // 300 attempts of 100 ms give the 30 s; the earlier text file does not load as a valid
        // image, so polling goes on until the program has written a real PNG.
        for (int attempt = 0; attempt < 300; ++attempt)
        {
            if (auto image = juce::ImageFileFormat::loadFrom (picture); image.isValid())
                return image;
            std::this_thread::sleep_for (std::chrono::milliseconds (100));
        }
        return {};
    }
};

/** Design units to picture pixels at the snapshot's scale of 2. */
juce::Colour designPixel (const juce::Image& image, int x, int y)
{
    // At scale 2 each design unit covers two pixels per axis; for example design (19, 200) reads
    // pixel (39, 401).
    return image.getPixelAt (2 * x + 1, 2 * y + 1);
}

TEST_F (SnapshotStandalone, PicturesTheChosenPageAtTwiceTheDesignSizeReplacingAnEarlierFile)
{
    // Each page gets its own program run; the text file is rewritten first, so a valid image
    // proves that run replaced it.
    for (const auto* page : { "1", "0" })
    {
        ASSERT_TRUE (picture.replaceWithText ("an earlier picture"));
        // The program is interrupted when `app` leaves scope at the end of each pass, before the
        // next page starts.
        const Standalone app (home, { { "NIMBRA_SNAPSHOT", picture.getFullPathName() },
                                      { "NIMBRA_PRESET", "3" },
                                      { "NIMBRA_PAGE", page },
                                      { "NIMBRA_WAIT", "0" } });
        ASSERT_TRUE (app.started());

        const auto image = waitForPicture();
        ASSERT_TRUE (image.isValid()) << app.output();
        // 2480 × 1560 is twice a 1240 × 780 design.
        EXPECT_EQ (image.getWidth(), 2480);
        EXPECT_EQ (image.getHeight(), 1560);

        // Left of the first panel's controls the Advanced page shows the panel; the Simple page
        // has the flock view there. The top bar and the help bar are the same on both.
        const bool advanced = juce::String (page) == "1";
        // The pixel matches the panel colour on the Advanced page and must not on the Simple page.
        EXPECT_EQ (designPixel (image, 19, 200) == zr::nb::ui::palette::panel, advanced) << "page " << page;
        EXPECT_EQ (designPixel (image, 19, 500) == zr::nb::ui::palette::panel, advanced) << "page " << page;
        EXPECT_EQ (designPixel (image, 5, 765), zr::nb::ui::palette::panel) << "the help bar";
        EXPECT_EQ (designPixel (image, 700, 30), zr::nb::ui::palette::background) << "the top bar";
    }
}

TEST_F (SnapshotStandalone, WithTheManualPicturesTheWholeWindowAtTwiceItsSize)
{
    const Standalone app (home, { { "NIMBRA_SNAPSHOT", picture.getFullPathName() },
                                  { "NIMBRA_MANUAL", "1" },
                                  { "NIMBRA_WAIT", "1" } });
    const auto image = waitForPicture();
    ASSERT_TRUE (image.isValid()) << app.output();
    // Twice a 1054 × 663 window.
    EXPECT_EQ (image.getWidth(), 2 * 1054);
    EXPECT_EQ (image.getHeight(), 2 * 663);
}

TEST_F (SnapshotStandalone, AWriteThatFailsLeavesTheEarlierFileAndSaysSo)
{
    ASSERT_TRUE (picture.replaceWithText ("an earlier picture"));
    {
        // The program inherits a file-size limit far below any picture, as on a full disk.
        const auto app = [this]
        {
            // The limit object exists only inside the lambda, around the spawn, so the child
            // starts under it.
            const ScopedFileSizeLimit fullDisk (16 * 1024);
            return std::make_unique<Standalone> (home, std::map<juce::String, juce::String> {
                                                           { "NIMBRA_SNAPSHOT", picture.getFullPathName() },
                                                           { "NIMBRA_WAIT", "0" } });
        }();

        const auto expected = "Nimbra: the snapshot could not be written to " + picture.getFullPathName();
        // Polls the log for up to 30 s; the inner block then ends, interrupting the program before
        // the file checks.
        for (int attempt = 0; attempt < 300 && ! app->output().contains (expected); ++attempt)
            std::this_thread::sleep_for (std::chrono::milliseconds (100));
        EXPECT_TRUE (app->output().contains (expected)) << app->output();
    }
    EXPECT_EQ (picture.loadFileAsString(), "an earlier picture");
    // "*.png*" matches shot.png and any name continuing past it, so a count of 1 means only the
    // original file remains.
    EXPECT_EQ (home.findChildFiles (juce::File::findFiles, false, "*.png*").size(), 1) << "no temporary file left";
}
} // namespace

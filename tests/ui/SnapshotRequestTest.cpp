// The snapshot request read from the environment, its delays, and the picture's safe replacement.
#include "ScopedFileSizeLimit.h"
#include "SnapshotMode.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>

namespace zr::nb::ui
{
namespace
{
// Environment unsets every one of these before and after each case, so a value left in the shell
// or by an earlier case cannot reach the next reading.
const char* const variables[] = { "NIMBRA_SNAPSHOT", "NIMBRA_PRESET", "NIMBRA_PAGE",
                                  "NIMBRA_WAIT", "NIMBRA_MANUAL", "NIMBRA_FREEZE_AT" };

using Values = std::map<std::string, std::string>;

/** Sets exactly the given variables for one case and removes them all afterwards. */
struct Environment
{
    explicit Environment (const Values& values)
    {
        // Clearing first means only the names in `values` are set, even if the process started
        // with some of them already defined.
        clear();
        for (const auto& [name, value] : values)
            setenv (name.c_str(), value.c_str(), 1);
    }
    // Leaves all of the variables unset rather than restoring whatever the process started with.
    ~Environment() { clear(); }

    static void clear()
    {
        for (auto* name : variables)
            unsetenv (name);
    }
};

// Without NIMBRA_SNAPSHOT, or with it set but empty, there is no request. With a path, each other
// variable takes its default when unset and reads 0 when set but empty. Otherwise it keeps its
// leading number: " 12x" reads 12, "soon" reads 0, and NIMBRA_MANUAL "1" is true while "0" is
// false.
TEST (SnapshotRequest, NeedsAPathAndConvertsEachVariableLikeJuceStrings)
{
    {
        const Environment environment (Values { { "NIMBRA_PAGE", "1" } });
        // A page without a path gives no request.
        EXPECT_FALSE (readSnapshotRequest().has_value());
    }
    {
        const Environment environment (Values { { "NIMBRA_SNAPSHOT", "" } });
        // An empty path counts as no path.
        EXPECT_FALSE (readSnapshotRequest().has_value());
    }

    const struct
    {
        Values set;
        int preset, page, wait;
        bool manual;
        double freezeAt;
    } cases[] = {
        { {}, -1, 0, 4, false, -1.0 },                                                  // the defaults
        { { { "NIMBRA_PRESET", "" }, { "NIMBRA_PAGE", "" }, { "NIMBRA_WAIT", "" },
            { "NIMBRA_MANUAL", "" }, { "NIMBRA_FREEZE_AT", "" } }, 0, 0, 0, false, 0.0 },  // set but empty reads 0
        { { { "NIMBRA_PRESET", " 12x" }, { "NIMBRA_PAGE", "-2" }, { "NIMBRA_WAIT", "soon" },
            { "NIMBRA_MANUAL", "1" }, { "NIMBRA_FREEZE_AT", "1.5" } }, 12, -2, 0, true, 1.5 },
        { { { "NIMBRA_MANUAL", "0" }, { "NIMBRA_PAGE", "5" } }, -1, 5, 4, false, -1.0 },
    };
    // The path is added to every case because without it there is nothing to read.
    for (const auto& c : cases)
    {
        auto values = c.set;
        values["NIMBRA_SNAPSHOT"] = "/tmp/picture.png";
        // Scoped to one iteration, so the destructor clears this case's variables before the next
        // one sets its own.
        const Environment environment (values);

        const auto request = readSnapshotRequest();
        ASSERT_TRUE (request.has_value());
        EXPECT_EQ (request->path, "/tmp/picture.png");
        EXPECT_EQ (request->preset, c.preset);
        EXPECT_EQ (request->page, c.page);
        EXPECT_EQ (request->waitSeconds, c.wait);
        EXPECT_EQ (request->manual, c.manual);
        EXPECT_DOUBLE_EQ (request->freezeAt, c.freezeAt);
    }
}

// Each delay is its seconds in milliseconds plus 600. A wait of 4 gives 4000 + 600 = 4600. A
// freeze at 1.5 gives 1500 + 600 = 2100, and 0.0019 s is 1.9 ms, kept as 1, giving 601. Values too
// large for an int stop at INT_MAX instead of wrapping.
TEST (SnapshotRequest, DelaysCountFromTheEditorsConstructionAndSaturate)
{
    const struct
    {
        int wait;
        double freezeAt;
        int pictureMs, freezeMs;
    } cases[] = {
        { 4, 1.5, 4600, 2100 },
        { 0, 0.0, 600, 600 },
        { 1, 0.0019, 1600, 601 },           // the freeze time is truncated to whole milliseconds
        { INT_MAX, 1.0e12, INT_MAX, INT_MAX },
    };
    for (const auto& c : cases)
    {
        // Only the two fields the delays read are set; the rest keep their defaults.
        SnapshotRequest request;
        request.waitSeconds = c.wait;
        request.freezeAt = c.freezeAt;
        EXPECT_EQ (request.pictureDelayMs(), c.pictureMs) << "wait " << c.wait;
        EXPECT_EQ (request.freezeDelayMs(), c.freezeMs) << "freeze at " << c.freezeAt;
    }
}

// Each test gets its own empty folder, so filesBeside can show whether a write left any extra file
// next to the target.
class SnapshotFile : public ::testing::Test
{
protected:
    // Unique per test: CTest runs tests in parallel processes.
    const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getChildFile ("nimbra_snapshot_" + juce::Uuid().toString());
    juce::File target = folder.getChildFile ("picture.png");
    juce::Image image { juce::Image::RGB, 64, 40, true };

    // Failing here skips the test body, so no write is attempted into a folder that does not
    // exist.
    void SetUp() override { ASSERT_TRUE (folder.createDirectory()); }
    void TearDown() override { folder.deleteRecursively(); }

    // Counts only files directly in the folder, not subfolders and not through links.
    int filesBeside() const { return folder.findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no).size(); }
};

TEST_F (SnapshotFile, ReplacesAnEarlierFileWithTheNewPicture)
{
    // Gives the target earlier content, so the test can tell a replacement from a first write.
    ASSERT_TRUE (target.replaceWithText ("an earlier picture"));

    ASSERT_TRUE (writePngReplacing (image, target));

    const auto written = juce::ImageFileFormat::loadFrom (target);
    EXPECT_EQ (written.getWidth(), 64);
    EXPECT_EQ (written.getHeight(), 40);
    // One file means the replacement left nothing beside the target.
    EXPECT_EQ (filesBeside(), 1);
}

TEST_F (SnapshotFile, AFailedWriteLeavesTheEarlierPictureWhole)
{
    ASSERT_TRUE (target.replaceWithText ("an earlier picture"));

    const bool written = [this]
    {
        // The limit lives only inside this lambda, so it has ended before the earlier file is read
        // back below.
        const ScopedFileSizeLimit fullDisk (32);
        EXPECT_TRUE (fullDisk.isActive());
        // A picture larger than the fixture's 64 by 40 image.
        return writePngReplacing (juce::Image (juce::Image::RGB, 400, 300, true), target);
    }();

    EXPECT_FALSE (written);
    EXPECT_EQ (target.loadFileAsString(), "an earlier picture");
    // The failed write left no partial file behind.
    EXPECT_EQ (filesBeside(), 1);

    // A folder that cannot exist fails without leaving anything either.
    EXPECT_FALSE (writePngReplacing (image, target.getChildFile ("inside-a-file.png")));
    // Still only the earlier picture.
    EXPECT_EQ (filesBeside(), 1);
}
} // namespace
} // namespace zr::nb::ui

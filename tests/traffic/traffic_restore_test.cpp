// Putting the simulator's traffic file back from its copies, on a real sample
// installation: which copy, what is asked and said, and what is left alone.

#include "traffic/traffic_restore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/programs.h"
#include "tests/support/test_support.h"
#include "tests/traffic/recording_traffic_window.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

constexpr const char* kTrafficName = "C:\\FS2002\\SCENEDB\\ATC\\SCENERY\\TRAFFIC.BGL";
constexpr const char* kBackupName = "C:\\FS2002\\SCENEDB\\ATC\\BACKUP_TRAFFIC.BGL";
constexpr const char* kPreviousName = "C:\\FS2002\\SCENEDB\\ATC\\PREVIOUS_TRAFFIC.BGL";

// The sample as a user has it after a few compiles: the traffic file of the
// last compile, the original traffic backed up, and the traffic before the
// last compile kept. The sample's folders are spelled Scenedb and Atc.
class TrafficRestore : public ::testing::Test {
  protected:
    TrafficRestore() : sample({"--plans", "30"}), usingSample(sample) {}

    void SetUp() override {
        original = ReadFile(Traffic());
        Reset();
    }
    void Reset() {
        WriteFile(Atc() / "BACKUP_TRAFFIC.BGL", original);
        WriteFile(Atc() / "PREVIOUS_TRAFFIC.BGL", previous);
        WriteFile(Traffic(), last);
    }

    fs::path Atc() const { return sample.root() / "Scenedb" / "Atc"; }
    fs::path Traffic() const { return Atc() / "Scenery" / "TRAFFIC.BGL"; }

    // Everything below the simulator's ATC folder, for "nothing changed".
    std::vector<std::string> AtcFiles() const {
        std::vector<std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(Atc())) {
            files.push_back(entry.path().lexically_relative(Atc()).string() +
                            (entry.is_regular_file() ? " " + ReadFile(entry.path()) : ""));
        }
        std::sort(files.begin(), files.end());
        return files;
    }

    SampleInstallation sample;
    UsingSample usingSample;
    RecordingPresenter presenter;
    RecordingTrafficWindow window;
    std::string original;
    const std::string previous = "the traffic before the last compile";
    const std::string last = "the traffic of the last compile";
};

}  // namespace

TEST_F(TrafficRestore, PutsEachCopyBackAndKeepsIt) {
    const struct {
        TrafficCopy copy;
        const std::string& restored;
        std::string what;
        std::string name;
    } cases[] = {
        {TrafficCopy::Original, original, "original traffic", kBackupName},
        {TrafficCopy::Previous, previous, "previous traffic", kPreviousName},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(Traffic(), last);
        window = RecordingTrafficWindow();
        EXPECT_TRUE(TrafficCopyExists("C:\\FS2002", c.copy));

        EXPECT_EQ(RestoreTraffic(c.copy, window), RestoreOutcome::Restored);

        EXPECT_EQ(Describe(window.messages),
                  (std::vector<std::string>{
                      "question|Velmora|Replace the simulator's traffic file " +
                          std::string(kTrafficName) + " with the " + c.what + " kept in " + c.name +
                          "? The traffic it holds now will be gone.",
                      "information|Velmora|The " + c.what + " is back in " + kTrafficName +
                          ", and " + c.name +
                          " stays as it was. Import the traffic again, so that the next generation "
                          "starts from it."}));
        EXPECT_TRUE(ReadFile(Traffic()) == c.restored);
        EXPECT_TRUE(ReadFile(Atc() / "BACKUP_TRAFFIC.BGL") == original);
        EXPECT_EQ(ReadFile(Atc() / "PREVIOUS_TRAFFIC.BGL"), previous);
        EXPECT_EQ(window.busyDepth, 0);
    }
    EXPECT_TRUE(presenter.messages.empty());
}

TEST_F(TrafficRestore, ChangesNothingWithoutTheCopyOrTheUsersYes) {
    const struct {
        const char* what;
        TrafficCopy copy;
        const char* removed;  // nullptr: the copy stays, and the user answers Cancel
        RestoreOutcome outcome;
        std::vector<std::string> messages;
    } cases[] = {
        {"no backup",
         TrafficCopy::Original,
         "BACKUP_TRAFFIC.BGL",
         RestoreOutcome::NoCopy,
         {std::string("warning|Velmora|There is no original traffic to restore: ") + kBackupName +
          " is not there. The first import of the traffic makes it."}},
        {"no previous traffic",
         TrafficCopy::Previous,
         "PREVIOUS_TRAFFIC.BGL",
         RestoreOutcome::NoCopy,
         {std::string("warning|Velmora|There is no previous traffic to restore: ") + kPreviousName +
          " is not there. Every compile keeps there the traffic file it replaces."}},
        {"Cancel",
         TrafficCopy::Original,
         nullptr,
         RestoreOutcome::Declined,
         {std::string("question|Velmora|Replace the simulator's traffic file ") + kTrafficName +
          " with the original traffic kept in " + kBackupName +
          "? The traffic it holds now will be gone."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        if (c.removed != nullptr) {
            fs::remove(Atc() / c.removed);
        }
        const std::vector<std::string> before = AtcFiles();
        window = RecordingTrafficWindow();
        window.answerOk = false;

        EXPECT_EQ(RestoreTraffic(c.copy, window), c.outcome);

        EXPECT_EQ(Describe(window.messages), c.messages);
        EXPECT_EQ(AtcFiles(), before);
        EXPECT_EQ(TrafficCopyExists("C:\\FS2002", c.copy), c.removed == nullptr);
    }
}

// The previous traffic may be put back over the original before anything
// ever backed it up (the backup was removed by hand): the original is backed
// up first, as before a compile.
TEST_F(TrafficRestore, BacksTheOriginalUpBeforeThePreviousTrafficReplacesIt) {
    fs::remove(Atc() / "BACKUP_TRAFFIC.BGL");
    WriteFile(Traffic(), original);

    EXPECT_EQ(RestoreTraffic(TrafficCopy::Previous, window), RestoreOutcome::Restored);

    EXPECT_TRUE(ReadFile(Atc() / "BACKUP_TRAFFIC.BGL") == original);
    EXPECT_EQ(ReadFile(Traffic()), previous);
}

// Copies named in another letter case, as Windows tools may leave them, are
// the same files to the simulator.
TEST_F(TrafficRestore, FindsTheCopiesInAnyLetterCase) {
    fs::rename(Atc() / "PREVIOUS_TRAFFIC.BGL", Atc() / "previous_traffic.bgl");
    EXPECT_EQ(RestoreTraffic(TrafficCopy::Previous, window), RestoreOutcome::Restored);
    EXPECT_EQ(ReadFile(Traffic()), previous);
    EXPECT_EQ(ReadFile(Atc() / "previous_traffic.bgl"), previous);
    EXPECT_FALSE(fs::exists(Atc() / "PREVIOUS_TRAFFIC.BGL"));
}

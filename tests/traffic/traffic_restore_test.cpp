// Putting the simulator's traffic file back from its copies, on a real sample
// installation: which copy, what is asked and said, and what is left alone.

#include "traffic/traffic_restore.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "simulator/simulator_files_lock.h"
#include "simulator/working_folder_lock.h"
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
        previous = CompiledTraffic(sample, 20);
        last = CompiledTraffic(sample, 10);
        ASSERT_FALSE(previous.empty() || last.empty() || previous == last);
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
            files.push_back(
                entry.path().lexically_relative(Atc()).string() +
                (fs::is_symlink(entry.symlink_status())
                     ? " -> " + fs::read_symlink(entry.path()).string()
                     : (entry.is_regular_file() ? " " + FileFingerprint(entry.path()) : "")));
        }
        std::sort(files.begin(), files.end());
        return files;
    }

    SampleInstallation sample;
    UsingSample usingSample;
    RecordingPresenter presenter;
    RecordingTrafficWindow window;
    std::string original;
    std::string previous;  // the traffic before the last compile
    std::string last;      // the traffic of the last compile
};

}  // namespace

// Restoring the original keeps the traffic it replaces as the previous one;
// restoring the previous traffic swaps the two.
TEST_F(TrafficRestore, PutsEachCopyBackAndKeepsTheTrafficItReplaces) {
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
        Reset();
        window = RecordingTrafficWindow();
        EXPECT_TRUE(TrafficCopyExists("C:\\FS2002", c.copy));

        EXPECT_EQ(RestoreTraffic(c.copy, sample.workingFolder(), window), RestoreOutcome::Restored);

        EXPECT_EQ(Describe(window.messages),
                  (std::vector<std::string>{
                      "question|Velmora|Replace the simulator's traffic file " +
                          std::string(kTrafficName) + " with the " + c.what + " kept in " + c.name +
                          "? The traffic it holds now will be kept in " + kPreviousName + ".",
                      "information|Velmora|The " + c.what + " is back in " + kTrafficName +
                          ", and the traffic it replaced is kept in " + kPreviousName +
                          ". Import the traffic again, so that the next generation starts from "
                          "it."}));
        EXPECT_TRUE(ReadFile(Traffic()) == c.restored);
        EXPECT_TRUE(ReadFile(Atc() / "BACKUP_TRAFFIC.BGL") == original);
        EXPECT_TRUE(ReadFile(Atc() / "PREVIOUS_TRAFFIC.BGL") == last);
    }
    EXPECT_TRUE(presenter.messages.empty());
}

// Only a whole traffic file, kept under the copy's own name, is put back:
// anything else is refused with its reason, and every file stays as it was.
TEST_F(TrafficRestore, RefusesACopyThatIsNotAWholeTrafficFile) {
    TempDir elsewhere;
    WriteFile(elsewhere / "TRAFFIC.BGL", previous);
    const struct {
        const char* what;
        std::function<void(const fs::path&)> damage;
        std::string reason;
    } cases[] = {
        {"empty", [](const fs::path& copy) { WriteFile(copy, ""); }, "it is empty"},
        {"cut in half",
         [this](const fs::path& copy) { WriteFile(copy, original.substr(0, original.size() / 2)); },
         "the traffic decompiler does not read it as a traffic file (status 1)"},
        {"a copy of /etc/passwd",
         [](const fs::path& copy) { WriteFile(copy, ReadFile("/etc/passwd")); },
         "the traffic decompiler does not read it as a traffic file (status 1)"},
        {"a folder",
         [](const fs::path& copy) {
             fs::remove(copy);
             fs::create_directory(copy);
         },
         "it is a folder"},
        {"a link to a traffic file elsewhere",
         [&elsewhere](const fs::path& copy) {
             fs::remove(copy);
             fs::create_symlink(elsewhere / "TRAFFIC.BGL", copy);
         },
         "it is a symbolic link (to " + (elsewhere / "TRAFFIC.BGL").string() +
             "), and only a copy kept there itself is put back"},
    };
    for (const TrafficCopy copy : {TrafficCopy::Original, TrafficCopy::Previous}) {
        const bool isOriginal = copy == TrafficCopy::Original;
        const fs::path file = Atc() / (isOriginal ? "BACKUP_TRAFFIC.BGL" : "PREVIOUS_TRAFFIC.BGL");
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (isOriginal ? ", original" : ", previous"));
            Reset();
            c.damage(file);
            const std::vector<std::string> before = AtcFiles();
            window = RecordingTrafficWindow();

            EXPECT_EQ(RestoreTraffic(copy, sample.workingFolder(), window), RestoreOutcome::Failed);

            ASSERT_EQ(window.messages.size(), 2u);
            EXPECT_EQ(
                Describe({window.messages[1]}),
                (std::vector<std::string>{
                    "error|Velmora|The " +
                    std::string(isOriginal ? "original traffic in " + std::string(kBackupName)
                                           : "previous traffic in " + std::string(kPreviousName)) +
                    " was not put back: " + c.reason +
                    ". The simulator's traffic was not changed."}));
            EXPECT_EQ(AtcFiles(), before);
            EXPECT_TRUE(ReadFile(Traffic()) == last);
            fs::remove_all(file);
        }
    }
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
          "? The traffic it holds now will be kept in " + kPreviousName + "."}},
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

        EXPECT_EQ(RestoreTraffic(c.copy, sample.workingFolder(), window), c.outcome);

        EXPECT_EQ(Describe(window.messages), c.messages);
        EXPECT_EQ(AtcFiles(), before);
        EXPECT_EQ(TrafficCopyExists("C:\\FS2002", c.copy), c.removed == nullptr);
    }
}

// A read-only traffic file stays, as the user meant; so does everything
// while another run writes the simulator's traffic.
TEST_F(TrafficRestore, LeavesAReadOnlyTrafficFileAndAnotherRunsWritesAlone) {
    const std::string readOnly =
        std::string("The simulator's traffic file ") + kTrafficName +
        " is read-only, so it was not replaced. Clear its read-only attribute (chmod u+w " +
        Traffic().string() + ") and try again. The simulator's traffic was not changed.";
    for (const TrafficCopy copy : {TrafficCopy::Original, TrafficCopy::Previous}) {
        for (const bool otherRun : {false, true}) {
            SCOPED_TRACE(otherRun ? "another run" : "read-only");
            Reset();
            fs::permissions(Traffic(), otherRun ? fs::perms::owner_write : fs::perms::all,
                            otherRun ? fs::perm_options::add : fs::perm_options::remove);
            // The other run works in a folder of its own, which the refusal names.
            TempDir otherWork;
            WorkingFolderLock otherFolder;
            SimulatorFilesLock other;
            std::string refusal;
            ASSERT_TRUE(!otherRun ||
                        (otherFolder.Acquire(WorkingFolder(otherWork.path()), refusal) &&
                         other.Acquire("traffic", refusal)));
            const std::vector<std::string> before = AtcFiles();
            window = RecordingTrafficWindow();

            EXPECT_EQ(RestoreTraffic(copy, sample.workingFolder(), window), RestoreOutcome::Failed);

            ASSERT_EQ(window.messages.size(), 2u);
            const std::string& text = window.messages[1].text;
            if (otherRun) {
                EXPECT_EQ(text, "Another Velmora run is writing the simulator's traffic (process " +
                                    std::to_string(getpid()) + ", working folder " +
                                    otherWork.path().string() +
                                    "); try again when it has finished. The simulator's traffic "
                                    "was not changed.");
            } else {
                EXPECT_EQ(text, readOnly);
            }
            EXPECT_EQ(AtcFiles(), before);
            fs::permissions(Traffic(), fs::perms::owner_write, fs::perm_options::add);
        }
    }
}

// The previous traffic may be put back over the original before anything
// ever backed it up (the backup was removed by hand): the original is backed
// up first, as before a compile.
TEST_F(TrafficRestore, BacksTheOriginalUpBeforeThePreviousTrafficReplacesIt) {
    fs::remove(Atc() / "BACKUP_TRAFFIC.BGL");
    WriteFile(Traffic(), original);

    EXPECT_EQ(RestoreTraffic(TrafficCopy::Previous, sample.workingFolder(), window),
              RestoreOutcome::Restored);

    EXPECT_TRUE(ReadFile(Atc() / "BACKUP_TRAFFIC.BGL") == original);
    EXPECT_TRUE(ReadFile(Traffic()) == previous);
}

// Copies named in another letter case, as Windows tools may leave them, are
// the same files to the simulator: the swap keeps their names.
TEST_F(TrafficRestore, FindsTheCopiesInAnyLetterCase) {
    fs::rename(Atc() / "PREVIOUS_TRAFFIC.BGL", Atc() / "previous_traffic.bgl");
    EXPECT_EQ(RestoreTraffic(TrafficCopy::Previous, sample.workingFolder(), window),
              RestoreOutcome::Restored);
    EXPECT_TRUE(ReadFile(Traffic()) == previous);
    EXPECT_TRUE(ReadFile(Atc() / "previous_traffic.bgl") == last);
    EXPECT_FALSE(fs::exists(Atc() / "PREVIOUS_TRAFFIC.BGL"));
}

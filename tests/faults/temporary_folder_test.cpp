// The temporary folder the carried tools are written to and run from, as the
// batch program meets it: one that other users control is refused before any
// stage changes anything, a noexec or full one fails the stage with a message
// that says so, and what killed runs left there and in the working folder is
// removed by the next run that holds the working folder's lock.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/faults/fault_support.h"

namespace fs = std::filesystem;
using namespace fault_testing;
using testing_support::ScopedEnv;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

using Lines = std::vector<std::string>;

const std::vector<std::string> kImport = {"--seed=1", "--quiet", "--no-save"};

class TemporaryFolder : public ::testing::Test {
  protected:
    // Every folder a run may change, snapshot by snapshot.
    std::vector<FolderSnapshot> UsersFolders() const {
        return {Snapshot(sample_.work()), Snapshot(sample_.root())};
    }

    void ExpectUnchanged(const std::vector<FolderSnapshot>& before) const {
        const std::vector<FolderSnapshot> after = UsersFolders();
        EXPECT_EQ(Differences(before[0], after[0]), Lines{});
        EXPECT_EQ(Differences(before[1], after[1]), Lines{});
    }

    UsedSample sample_;
};

}  // namespace

TEST_F(TemporaryFolder, OneThatOtherUsersControlIsRefusedBeforeAnythingChanges) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "only the superuser can give a folder to another user";
    }
    TempDir base;
    // A /tmp/$USER made by someone else first.
    const fs::path squatted = base / "squatted";
    fs::create_directory(squatted);
    ASSERT_EQ(chown(squatted.c_str(), 65534, 65534), 0);
    const fs::path open = base / "open";
    fs::create_directories(open / "mine");
    fs::permissions(open, fs::perms::all);
    const struct {
        const char* what;
        fs::path tmpdir;
        std::string named;  // the start of the error box
    } cases[] = {
        {"owned by nobody", squatted, "The temporary folder " + squatted.string() + " belongs to"},
        {"below a folder anyone may write", open / "mine",
         "The folder " + open.string() + " on the way to the temporary folder "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<FolderSnapshot> before = UsersFolders();
        ScopedEnv tmpdir("TMPDIR", c.tmpdir.string());

        const ProgramRun run = sample_.Cli({"--seed=1", "--quiet", "--compile"});

        EXPECT_EQ(run.exitCode, 3) << run.err;
        const Lines boxes = ErrorBoxes(run.err);
        ASSERT_EQ(boxes.size(), 1u) << run.err;
        EXPECT_TRUE(boxes[0].starts_with(c.named)) << boxes[0];
        EXPECT_TRUE(
            boxes[0].ends_with("Set TMPDIR to a folder of your own (TMPDIR=$HOME/tmp, "
                               "made first)."))
            << boxes[0];
        // The scenery import is the first stage that needs a tool; it did not
        // begin, so the cache it would replace is as it was.
        EXPECT_EQ(LastLine(run.out), "Scenery: Not Inmported.");
        EXPECT_TRUE(fs::is_empty(c.tmpdir));
        ExpectUnchanged(before);
    }
}

TEST_F(TemporaryFolder, ANoexecOrFullOneFailsTheStageAndSaysWhatItLacks) {
    if (!PrivateMountsWork()) {
        GTEST_SKIP() << "no private mount namespace with a tmpfs here (needs root)";
    }
    const struct {
        const char* what;
        Constraint constraint;
        std::string extraction;  // the extraction's box; none when it worked
        std::string startError;  // the end of the start failure's box
        std::string reason;      // what the stage's box adds, after the folder
    } cases[] = {
        {"noexec", Constraint::NoExec, "", ") failed: 0xD",
         " is mounted noexec, so the tools written there cannot run. Set TMPDIR to a folder of "
         "your own on another file system (TMPDIR=$HOME/tmp, made first)."},
        {"full", Constraint::Full,
         "CFile::Write/Flush/Close failed during extraction of (138) - 0x1C", ") failed: 0x2",
         " is full (0 KB free, a tool needs "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<FolderSnapshot> before = UsersFolders();
        TempDir tmpdir;
        TempDir after;

        const ProgramRun run =
            RunCliConstrained(c.constraint, tmpdir.path(), 0, after.path(), sample_.work(),
                              sample_.prefix(), kImport, tmpdir.path());

        EXPECT_EQ(run.exitCode, 3) << run.err;
        EXPECT_EQ(LastLine(run.out), "Scenery: Not Inmported.");
        Lines boxes = ErrorBoxes(run.err);
        if (!c.extraction.empty()) {
            ASSERT_FALSE(boxes.empty()) << run.err;
            EXPECT_EQ(boxes.front(), c.extraction);
            boxes.erase(boxes.begin());
        }
        ASSERT_EQ(boxes.size(), 2u) << run.err;
        EXPECT_TRUE(boxes[0].starts_with("CreateProcess (") && boxes[0].ends_with(c.startError))
            << boxes[0];
        const std::string stage =
            "BGL disassembler is missing. Import has failed. The temporary "
            "folder " +
            tmpdir.path().string() + c.reason;
        EXPECT_TRUE(boxes[1].starts_with(stage)) << boxes[1];
        ExpectUnchanged(before);
    }
}

TEST_F(TemporaryFolder, ARunRemovesWhatKilledRunsLeftAndNothingOfLiveOnes) {
    const fs::path work = sample_.work();
    const fs::path airlines = sample_.aircraftFolder();
    // Hidden temporaries of the files this program writes, by killed runs,
    // in any letter case, and one that a live writer still holds.
    const Lines stale = {".sccache.txt.AbC123", ".aircraft.txt.Q1w2E3", ".FlightPlans.txt.a1B2c3",
                         ".report.txt.zZ9yY8", ".temp.sca.000000"};
    for (const std::string& name : stale) {
        WriteFile(work / name, "cut short");
    }
    WriteFile(airlines / ".airlines.cfg.XyZ123", "cut short");
    const fs::path held = work / ".Airports.txt.Held01";
    WriteFile(held, "being written");
    const int writer = ::open(held.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(flock(writer, LOCK_EX | LOCK_NB), 0);
    // Not of its kinds: the user's own.
    WriteFile(work / ".notes.txt.abcdef", "mine");
    WriteFile(work / ".sccache.txt.old", "mine");

    // A run killed between making its folder and naming its lock, a minute
    // ago, and one that may be making its lock now.
    TempDir tmpdir;
    const fs::path killed = tmpdir / "velmora-run-Kill01";
    const fs::path starting = tmpdir / "velmora-run-Start1";
    fs::create_directory(killed);
    WriteFile(killed / "run.lock.new", "");
    fs::create_directory(starting);
    // A run killed while a stage checked a copy in its scratch folder: a
    // prefix whose drive links to a folder of the user's, never followed.
    const fs::path checking = tmpdir / "velmora-run-Check1";
    const fs::path scratch = checking / "check-AbC123";
    WriteFile(checking / "run.lock", "");
    WriteFile(scratch / "prefix" / "drive_c" / "FS2002" / "TRAFFIC.BGL", "a copy");
    fs::create_directories(scratch / "prefix" / "dosdevices");
    fs::create_directory_symlink(work, scratch / "prefix" / "dosdevices" / "z:");
    const timespec minuteAgo[2] = {{std::time(nullptr) - 61, 0}, {std::time(nullptr) - 61, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, killed.c_str(), minuteAgo, 0), 0);
    ScopedEnv temporary("TMPDIR", tmpdir.path().string());

    // Holds the lock, writes airlines.cfg, and runs no tool at all.
    const ProgramRun run = sample_.Cli(
        {"--quiet", "--scenery=cache", "--traffic=files", "--no-save", "--write-airlines"});

    EXPECT_EQ(run.exitCode, 0) << run.err;
    for (const std::string& name : stale) {
        EXPECT_FALSE(fs::exists(work / name)) << name;
    }
    EXPECT_FALSE(fs::exists(airlines / ".airlines.cfg.XyZ123"));
    EXPECT_TRUE(fs::exists(held));
    EXPECT_TRUE(fs::exists(work / ".notes.txt.abcdef"));
    EXPECT_TRUE(fs::exists(work / ".sccache.txt.old"));
    EXPECT_FALSE(fs::exists(killed));
    EXPECT_FALSE(fs::exists(checking));
    EXPECT_TRUE(fs::exists(work / "air_class.cfg"));
    EXPECT_TRUE(fs::exists(starting));
    close(writer);
}

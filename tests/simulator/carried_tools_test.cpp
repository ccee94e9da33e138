/*
 * Extracts the command line tools that the program carries, runs them and deletes them again, all
 * on real files. The fixture points TMPDIR at a folder of its own before each test, so whatever an
 * extraction leaves behind can be counted. ExtractTool gives a path, or an empty string and one
 * recorded error message; DeleteExtractedTool then has to take away both the executable and the
 * empty file that reserved its name. Further tests force failures through the folder, its rights
 * or a file size limit, and check the cleanup of folders left by earlier runs.
 */
#include "simulator/carried_tools.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "simulator/run_command.h"
#include "tests/simulator/process_test_support.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/test_support.h"

namespace {

using testing_support::ReadFile;
using testing_support::RecordingPresenter;
using testing_support::ScopedCurrentDir;
using testing_support::ScopedEnv;
using testing_support::StandardOutputCapture;
using testing_support::TempDir;
using testing_support::WriteFile;
namespace fs = std::filesystem;
using testing_support::ToolCopiesBelow;

// Changes the umask for one scope. The mask belongs to the whole process, so the destructor has to
// put it back or later tests would create files with wrong rights. umask() returns the old mask as
// it sets the new one, so one call does both.
class ScopedUmask {
  public:
    explicit ScopedUmask(mode_t mask) : previous_(umask(mask)) {}
    ~ScopedUmask() { umask(previous_); }

  private:
    mode_t previous_;
};

class CarriedToolsTest : public testing::Test {
  protected:
    CarriedToolsTest()
        : temp(root / "temp folder"),
          createTemp((fs::create_directories(temp), 0)),
          tmpdir("TMPDIR", temp.string()),
          noDisplay("DISPLAY", std::nullopt),
          noWaylandDisplay("WAYLAND_DISPLAY", std::nullopt) {}

    // The tools' copies and reservations, in the run's own folder below TMPDIR.
    std::vector<std::string> TempFolderEntries() const {
        // Holds executables and reservations alike, so one extracted tool counts as two entries.
        std::vector<std::string> names;
        for (const fs::path& copy : testing_support::ToolCopiesBelow(temp)) {
            names.push_back(copy.filename().string());
        }
        return names;
    }

    // The ASSERT leaves this helper alone, not the calling test, but it keeps messages[0] from
    // being read when there is none.
    void ExpectOneMessage(const std::string& text) {
        ASSERT_EQ(presenter.messages.size(), 1u);
        EXPECT_EQ(presenter.messages[0].text, text);
        EXPECT_EQ(presenter.messages[0].caption, "Velmora");
        EXPECT_EQ(presenter.messages[0].icon, MessageIcon::Error);
    }

    // Members are initialized in the order declared here, and the constructor relies on it: root,
    // then the path below it, then the folder on the disk, then TMPDIR naming it. The space in
    // "temp folder" makes each test cover quoting as well.
    TempDir root;
    fs::path temp;
    // Holds nothing of use. It gives the initializer list a place to create the folder before
    // TMPDIR is set; the comma expression drops the result and yields 0.
    int createTemp;
    ScopedEnv tmpdir;
    ScopedEnv noDisplay;
    ScopedEnv noWaylandDisplay;
    RecordingPresenter presenter;
};

TEST_F(CarriedToolsTest, EachToolIsWrittenOutAsARunnableOwnerOnlyExecutable) {
    const struct {
        int number;
        std::string name;
    } tools[] = {{138, "scdis"}, {139, "tcompiler"}, {140, "tdecompiler"}};
    // An umask that takes the owner's execute right must not matter.
    ScopedUmask noOwnerExecute(0177);
    for (const auto& tool : tools) {
        SCOPED_TRACE(tool.name);
        const std::string path = ExtractTool(tool.number);
        ASSERT_FALSE(path.empty());
        const fs::path executable(path);
        // One private folder per run, below the temporary folder.
        const fs::path runFolder = executable.parent_path();
        EXPECT_EQ(runFolder.parent_path(), temp);
        EXPECT_TRUE(std::regex_match(runFolder.filename().string(),
                                     std::regex("velmora-run-[A-Za-z0-9]{6}")))
            << runFolder;
        struct stat folderInfo;
        // lstat() doesn't follow links, so a link in place of the folder would be seen as itself.
        ASSERT_EQ(lstat(runFolder.c_str(), &folderInfo), 0);
        // 07777 drops the file type and keeps the set-id and sticky bits, so the rights must be
        // exactly 0700.
        EXPECT_EQ(folderInfo.st_mode & 07777, 0700u);
        const std::string base = executable.stem().string();
        EXPECT_TRUE(
            std::regex_match(executable.filename().string(), std::regex("qor[0-9A-F]+\\.exe")))
            << path;

        struct stat info;
        ASSERT_EQ(lstat(path.c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(info.st_mode & 07777, 0700u);
        EXPECT_EQ(info.st_uid, geteuid());
        // The two files share a stem: "qor1A2B.exe" goes with an empty "qor1A2B.tmp".
        const fs::path reservation = runFolder / (base + ".tmp");
        ASSERT_EQ(lstat(reservation.c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(info.st_size, 0);

        const fs::path captured = root / "version.txt";
        bool started;
        {
            // The capture ends with this block, before the file is read.
            StandardOutputCapture capture(captured);
            // The path contains a space from the fixture's folder, so without QuoteArgument the
            // command would break apart.
            started =
                RunCommand(QuoteArgument(path) + " --version", RunMode::WaitForEnd, Console::Shown);
        }
        EXPECT_TRUE(started);
        EXPECT_NE(ReadFile(captured).find(tool.name), std::string::npos) << ReadFile(captured);

        DeleteExtractedTool(path);
        // Shows that one call removes the reservation along with the executable.
        EXPECT_TRUE(TempFolderEntries().empty());
    }
    EXPECT_TRUE(presenter.messages.empty());
}

TEST_F(CarriedToolsTest, ExtractingTwiceGivesTwoExecutables) {
    const std::string first = ExtractTool(kToolTrafficDecompiler);
    const std::string second = ExtractTool(kToolTrafficDecompiler);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_NE(first, second);
    EXPECT_EQ(ReadFile(first), ReadFile(second));
    // Two executables and two reservations.
    EXPECT_EQ(TempFolderEntries().size(), 4u);

    DeleteExtractedTool(first);
    // An empty path is what a failed extraction returns, so a caller may pass it on unchecked; it
    // must not remove the second tool.
    DeleteExtractedTool("");
    EXPECT_TRUE(fs::exists(second));
    DeleteExtractedTool(second);
    EXPECT_TRUE(TempFolderEntries().empty());
}

TEST_F(CarriedToolsTest, ANumberThatIsNotCarriedFindsNothing) {
    EXPECT_EQ(ExtractTool(137), "");
    ExpectOneMessage("FindResource failed during extraction of (137) - 0x2");
    EXPECT_TRUE(TempFolderEntries().empty());
}

TEST_F(CarriedToolsTest, UnusableTemporaryFolderIsReported) {
    WriteFile(root / "a file", "");
    const struct {
        fs::path folder;
        std::string message;
    } cases[] = {
        {root / "missing", "GetTempPath failed during extraction of (138) - 0x2"},
        {root / "a file", "GetTempPath failed during extraction of (138) - 0x14"},
    };
    for (const auto& c : cases) {
        // Overrides the fixture's TMPDIR for one round of the loop.
        ScopedEnv unusable("TMPDIR", c.folder.string());
        // ExpectOneMessage wants exactly one message, so the previous round's has to go first.
        presenter.messages.clear();
        EXPECT_EQ(ExtractTool(138), "");
        ExpectOneMessage(c.message);
    }
}

TEST_F(CarriedToolsTest, RelativeTemporaryFolderGivesAFullPath) {
    ScopedCurrentDir inRoot(root.path());
    ScopedEnv relative("TMPDIR", "temp folder/");
    const std::string path = ExtractTool(139);
    // From the executable, one parent up is the run's folder and two up is the temporary folder,
    // which must be the full path although TMPDIR was relative.
    EXPECT_EQ(fs::path(path).parent_path().parent_path(), temp);
    DeleteExtractedTool(path);
    EXPECT_TRUE(TempFolderEntries().empty());
}

TEST_F(CarriedToolsTest, FolderWithoutWriteRightFailsToReserveAName) {
    // Rights on a folder don't hold root back, so the extraction would succeed.
    if (geteuid() == 0) {
        GTEST_SKIP() << "the superuser writes into any folder";
    }
    // The folder can still be listed and entered, so the failure comes at creating something in it
    // and not at finding it.
    fs::permissions(temp, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(ExtractTool(140), "");
    ExpectOneMessage("GetTempFileName failed during extraction of (140) - 0xD");
}

TEST_F(CarriedToolsTest, WriteFailureLeavesNothingBehind) {
    // A file size limit makes writing stop halfway (EFBIG) on a real file.
    std::string path;
    {
        // The limit applies to the whole process, so it's kept to this block and is gone before
        // the checks. The tool must be larger than 4096 bytes for the write to fail.
        testing_support::FileSizeLimit limit(4096);
        path = ExtractTool(139);
    }
    EXPECT_EQ(path, "");
    // 0x1B is 27, the value of EFBIG on Linux.
    ExpectOneMessage("CFile::Write/Flush/Close failed during extraction of (139) - 0x1B");
    EXPECT_TRUE(TempFolderEntries().empty());
}

TEST_F(CarriedToolsTest, TheFirstExtractionRemovesTheFoldersOfRunsThatEndedOnly) {
    // A run that was killed leaves its folder, with a lock nobody holds; a
    // run that lives holds its lock.
    const auto runFolder = [&](const std::string& name) {
        const fs::path folder = temp / name;
        fs::create_directory(folder);
        WriteFile(folder / "run.lock", "");
        WriteFile(folder / "qorDEAD.exe", "tool");
        WriteFile(folder / "qorDEAD.tmp", "");
        return folder;
    };
    const fs::path ended = runFolder("velmora-run-Ended1");
    const fs::path living = runFolder("velmora-run-Alive1");
    // Has the name of a run's folder but no run.lock in it.
    const fs::path foreign = temp / "velmora-run-NoLock";
    fs::create_directory(foreign);
    const int held = open((living / "run.lock").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    // An flock() lock belongs to this open file, not to the process. ExtractTool opening run.lock
    // again in the same process therefore finds it taken, just as it would from another program.
    ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);

    const std::string path = ExtractTool(138);
    ASSERT_FALSE(path.empty());
    EXPECT_FALSE(fs::exists(ended));
    EXPECT_TRUE(fs::exists(living / "qorDEAD.exe"));
    EXPECT_TRUE(fs::exists(foreign)) << "a folder without a lock may be a run that is starting";
    // Closing releases the lock, so it has to wait until the living folder has been checked.
    close(held);
    DeleteExtractedTool(path);
}

}  // namespace

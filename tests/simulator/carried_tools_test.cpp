/*
 * Tests how a tool carried in the program is written to the temporary folder, run and deleted
 * again, and what is reported when that fails. Each test gets a fresh folder with TMPDIR pointing
 * to it, calls ExtractTool, and then looks at the files on the disk and at the messages the
 * presenter recorded. A failed extraction returns an empty path and shows one message with an
 * error number in hexadecimal. Later tests cover the cleaning up after earlier runs and the
 * refusal of folders that other users control.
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

// Changes the file mode mask for one scope. umask() returns the mask it replaces, so a single call
// both sets the new one and saves the old. The mask belongs to the whole process, which is why it
// has to be put back.
class ScopedUmask {
  public:
    explicit ScopedUmask(mode_t mask) : previous_(umask(mask)) {}
    ~ScopedUmask() { umask(previous_); }

  private:
    mode_t previous_;
};

class CarriedToolsTest : public testing::Test {
  protected:
    // The comma expression makes the folder as a side effect of initialising createTemp, so that
    // it exists before TMPDIR names it. The space in its name makes the tests cover paths that
    // need quoting.
    CarriedToolsTest()
        : temp(root / "temp folder"),
          createTemp((fs::create_directories(temp), 0)),
          tmpdir("TMPDIR", temp.string()),
          noDisplay("DISPLAY", std::nullopt),
          noWaylandDisplay("WAYLAND_DISPLAY", std::nullopt) {}

    // The tools' copies and reservations, in the run's own folder below TMPDIR.
    std::vector<std::string> TempFolderEntries() const {
        std::vector<std::string> names;
        for (const fs::path& copy : testing_support::ToolCopiesBelow(temp)) {
            names.push_back(copy.filename().string());
        }
        return names;
    }

    void ExpectOneMessage(const std::string& text) {
        // An ASSERT leaves only this helper, not the test that called it. It keeps the lines below
        // from reading an element of an empty list.
        ASSERT_EQ(presenter.messages.size(), 1u);
        EXPECT_EQ(presenter.messages[0].text, text);
        EXPECT_EQ(presenter.messages[0].caption, "Velmora");
        EXPECT_EQ(presenter.messages[0].icon, MessageIcon::Error);
    }

    TempDir root;
    fs::path temp;
    // Holds no useful value; its place between temp and tmpdir matters, since members are
    // initialised in the order of their declaration.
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
    // Under the mask 0177 a file created with mode 0700 comes out as 0600, so the 0700 expected
    // below cannot come from the creation mode alone.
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
        ASSERT_EQ(lstat(runFolder.c_str(), &folderInfo), 0);
        // The mask 07777 keeps the set-id and sticky bits in the comparison, so none of those may
        // be set either.
        EXPECT_EQ(folderInfo.st_mode & 07777, 0700u);
        const std::string base = executable.stem().string();
        EXPECT_TRUE(
            std::regex_match(executable.filename().string(), std::regex("qor[0-9A-F]+\\.exe")))
            << path;

        struct stat info;
        // lstat does not follow links, so a symbolic link in place of the executable would fail
        // the regular file check.
        ASSERT_EQ(lstat(path.c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(info.st_mode & 07777, 0700u);
        EXPECT_EQ(info.st_uid, geteuid());
        // Each extraction leaves a pair with the same stem: the executable and an empty .tmp file
        // that reserves its name.
        const fs::path reservation = runFolder / (base + ".tmp");
        ASSERT_EQ(lstat(reservation.c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(info.st_size, 0);

        const fs::path captured = root / "version.txt";
        bool started;
        {
            // The capture lasts for this block only, so it has ended before the file is read and
            // before the checks print anything.
            StandardOutputCapture capture(captured);
            // The path contains a space from "temp folder", so without quoting the command would
            // be split in the middle of it.
            started =
                RunCommand(QuoteArgument(path) + " --version", RunMode::WaitForEnd, Console::Shown);
        }
        EXPECT_TRUE(started);
        EXPECT_NE(ReadFile(captured).find(tool.name), std::string::npos) << ReadFile(captured);

        DeleteExtractedTool(path);
        // Deleting by the executable's path must take the reservation away too.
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
    // Two extractions with an executable and a reservation each make four entries.
    EXPECT_EQ(TempFolderEntries().size(), 4u);

    DeleteExtractedTool(first);
    // An empty path is what a failed extraction returns, so deleting it must be harmless and leave
    // the second tool in place.
    DeleteExtractedTool("");
    EXPECT_TRUE(fs::exists(second));
    DeleteExtractedTool(second);
    EXPECT_TRUE(TempFolderEntries().empty());
}

TEST_F(CarriedToolsTest, ANumberThatIsNotCarriedFindsNothing) {
    // 137 lies just below the first carried number, 138.
    EXPECT_EQ(ExtractTool(137), "");
    ExpectOneMessage("FindResource failed during extraction of (137) - 0x2");
    EXPECT_TRUE(TempFolderEntries().empty());
}

TEST_F(CarriedToolsTest, UnusableTemporaryFolderIsReported) {
    WriteFile(root / "a file", "");
    // The number at the end of each message is errno: 0x2 is ENOENT for the missing folder, and
    // 0x14, or 20, is ENOTDIR for the plain file.
    const struct {
        fs::path folder;
        std::string message;
    } cases[] = {
        {root / "missing", "GetTempPath failed during extraction of (138) - 0x2"},
        {root / "a file", "GetTempPath failed during extraction of (138) - 0x14"},
    };
    for (const auto& c : cases) {
        ScopedEnv unusable("TMPDIR", c.folder.string());
        // The presenter keeps messages from one case to the next, while ExpectOneMessage wants
        // exactly one.
        presenter.messages.clear();
        EXPECT_EQ(ExtractTool(138), "");
        ExpectOneMessage(c.message);
    }
}

TEST_F(CarriedToolsTest, RelativeTemporaryFolderGivesAFullPath) {
    ScopedCurrentDir inRoot(root.path());
    // Taken from the current folder, "temp folder/" is the fixture's own folder. The trailing
    // slash must not leave an empty component, or two steps up from the tool would not end at
    // temp.
    ScopedEnv relative("TMPDIR", "temp folder/");
    const std::string path = ExtractTool(139);
    EXPECT_EQ(fs::path(path).parent_path().parent_path(), temp);
    DeleteExtractedTool(path);
    EXPECT_TRUE(TempFolderEntries().empty());
}

TEST_F(CarriedToolsTest, FolderWithoutWriteRightFailsToReserveAName) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "the superuser writes into any folder";
    }
    // With read and execute rights left, the folder can still be entered and listed, but nothing
    // can be created in it. That gives EACCES, 13 or 0xD, at the step that reserves a name.
    fs::permissions(temp, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(ExtractTool(140), "");
    ExpectOneMessage("GetTempFileName failed during extraction of (140) - 0xD");
}

TEST_F(CarriedToolsTest, WriteFailureLeavesNothingBehind) {
    // A file size limit makes writing stop halfway (EFBIG) on a real file.
    std::string path;
    {
        // The limit applies to the whole process, so the block ends it before the checks run.
        testing_support::FileSizeLimit limit(4096);
        path = ExtractTool(139);
    }
    EXPECT_EQ(path, "");
    ExpectOneMessage("CFile::Write/Flush/Close failed during extraction of (139) - 0x1B");
    // Neither the half-written executable nor its reservation may stay.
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
    // These names have six letters or digits after "velmora-run-", the form of a real run folder,
    // so it is the lock, the age and the contents that decide, not the name.
    const fs::path ended = runFolder("velmora-run-Ended1");
    const fs::path living = runFolder("velmora-run-Alive1");
    const fs::path foreign = temp / "velmora-run-NoLock";
    fs::create_directory(foreign);
    // Killed between making its folder and its lock, a minute ago or more;
    // one that holds anything is not simply a folder this program made.
    const auto lockless = [&](const std::string& name, bool empty) {
        const fs::path folder = temp / name;
        fs::create_directory(folder);
        if (!empty) {
            WriteFile(folder / "notes.txt", "mine");
        }
        // The times are set last because writing notes.txt renews the folder's modification time.
        // 61 seconds is just past the minute.
        const timespec times[2] = {{time(nullptr) - 61, 0}, {time(nullptr) - 61, 0}};
        EXPECT_EQ(utimensat(AT_FDCWD, folder.c_str(), times, 0), 0);
        return folder;
    };
    const fs::path killedBeforeLock = lockless("velmora-run-Old001", true);
    const fs::path oldWithFiles = lockless("velmora-run-Old002", false);
    // A flock lock belongs to the open file and not to the process, so the lock taken here also
    // conflicts with a second open of run.lock by the extraction below. That lets the test play
    // another living run.
    const int held = open((living / "run.lock").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);

    // The cleaning up is part of extracting and has no call of its own here.
    const std::string path = ExtractTool(138);
    ASSERT_FALSE(path.empty());
    EXPECT_FALSE(fs::exists(ended));
    EXPECT_TRUE(fs::exists(living / "qorDEAD.exe"));
    EXPECT_TRUE(fs::exists(foreign)) << "a folder without a lock may be a run that is starting";
    EXPECT_FALSE(fs::exists(killedBeforeLock));
    // Age alone is not enough: a folder without a lock that holds a file is kept.
    EXPECT_TRUE(fs::exists(oldWithFiles / "notes.txt"));
    // Closing the descriptor gives up the lock, so it has to stay open until the extraction is
    // over.
    close(held);
    DeleteExtractedTool(path);
}

TEST_F(CarriedToolsTest, ATemporaryFolderThatOtherUsersControlIsRefused) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "only the superuser can give a folder to another user";
    }
    const fs::path squatted = root / "squatted";
    fs::create_directory(squatted);
    ASSERT_EQ(chown(squatted.c_str(), 65534, 65534), 0);
    fs::create_directory_symlink(squatted, root / "link");
    const fs::path open = root / "open";
    // The inner folder keeps ordinary rights; it is the parent, opened to everyone below, that
    // lets others rename or replace it.
    fs::create_directories(open / "mine");
    fs::permissions(open, fs::perms::all);
    const fs::path shared = root / "shared";
    fs::create_directory(shared);
    // Set in a separate step because the mode given at creation would be cut down by the umask.
    fs::permissions(shared, fs::perms::owner_all | fs::perms::group_all);
    const std::string tail =
        ", who could put a program of theirs in place of a tool. Set TMPDIR to a folder of your "
        "own (TMPDIR=$HOME/tmp, made first).";
    // ExtractTool's message is this opening, the reason and the tail, while
    // TemporaryFolderRefusal() gives the reason and the tail without the opening.
    const std::string refused = "GetTempPath failed during extraction of (139) - 0x1. ";
    const struct {
        const char* what;
        fs::path tmpdir;
        std::string message;
    } cases[] = {
        {"owned by another user", squatted,
         "The temporary folder " + squatted.string() + " belongs to another user (uid 65534)"},
        // The link could be turned elsewhere after the check: what counts is
        // where it leads.
        {"a link to such a folder", root / "link",
         "The temporary folder " + squatted.string() + " belongs to another user (uid 65534)"},
        {"below a folder anyone may write", open / "mine",
         "The folder " + open.string() + " on the way to the temporary folder " +
             (open / "mine").string() +
             " can be written by other users (mode 0777, without the sticky bit)"},
        {"writable by its group", shared,
         "The temporary folder " + shared.string() +
             " can be written by other users (mode 0770, without the sticky bit)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedEnv unsafe("TMPDIR", c.tmpdir.string());
        presenter.messages.clear();
        EXPECT_EQ(ExtractTool(139), "");
        ExpectOneMessage(refused + c.message + tail);
        EXPECT_EQ(TemporaryFolderRefusal(), c.message + tail);
    }
    // The refusal has to come before anything is created, so no run folder may be left in either
    // place.
    EXPECT_TRUE(fs::is_empty(squatted));
    EXPECT_TRUE(fs::is_empty(open / "mine"));

    // A folder anyone may write is safe with the sticky bit, as /tmp is.
    const fs::path sticky = root / "sticky";
    fs::create_directory(sticky);
    // With the sticky bit, an entry can be renamed or deleted only by its owner, the folder's
    // owner or the superuser, so mode 0777 is accepted here though it was refused above.
    fs::permissions(sticky, fs::perms::all | fs::perms::sticky_bit);
    ScopedEnv safe("TMPDIR", sticky.string());
    presenter.messages.clear();
    const std::string path = ExtractTool(139);
    EXPECT_EQ(fs::path(path).parent_path().parent_path(), sticky);
    EXPECT_TRUE(presenter.messages.empty());
    EXPECT_EQ(TemporaryFolderRefusal(), "");
    DeleteExtractedTool(path);
}

}  // namespace

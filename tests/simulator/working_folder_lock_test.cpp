/*
 * Tries the working folder's lock from several processes at once. The runs that compete for it are
 * forked children, whose verdict comes back as an exit status or, where the wording matters,
 * through a pipe, because what a child changes in memory stays in the child. The first test holds
 * the lock for a block and lets children try during and after it. The second goes through a table
 * of awkward lock files and folders; its cases for nobody need a start as the superuser, since
 * only then can the child change its user.
 */
#include "simulator/working_folder_lock.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "tests/support/test_support.h"

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

// Whether a process other than this one gets the lock of `folder`.
bool AnotherProcessGetsTheLock(const WorkingFolder& folder) {
    // The verdict travels as the exit status: 0 when the child got the lock, 1 when it was
    // refused.
    const pid_t child = fork();
    if (child == 0) {
        WorkingFolderLock lock;
        std::string refusal;
        // Leaving by _exit keeps the child from returning into its copy of the test, where it
        // would run the remaining checks a second time and remove the shared temporary folder.
        _exit(lock.Acquire(folder, refusal) ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child killed by a signal counts as not having got the lock.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

TEST(WorkingFolderLock, HoldsTheFolderUntilItGoes) {
    TempDir work;
    const WorkingFolder folder(work.path());
    {
        // The block ends the lock's life before the last two checks, while the folder lives on.
        WorkingFolderLock lock;
        std::string refusal;
        ASSERT_TRUE(lock.Acquire(folder, refusal));
        EXPECT_FALSE(AnotherProcessGetsTheLock(folder));

        // Seen from the second run, which is told why it stops.
        const pid_t child = fork();
        if (child == 0) {
            WorkingFolderLock second;
            std::string text;
            const bool got = second.Acquire(folder, text);
            const std::string expected = "Another Velmora is working in this folder (" +
                                         work.path().string() +
                                         "). Wait until it has finished, or work in another "
                                         "folder, and start again.";
            // The child compares the text itself, so one exit status covers both the refusal and
            // its exact wording.
            _exit(!got && text == expected ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_TRUE(AnotherProcessGetsTheLock(folder));
    // With no holder left the file is still expected, so its presence alone does not mean that the
    // folder is taken.
    EXPECT_TRUE(fs::is_regular_file(work / kWorkingFolderLockName));
}

namespace {

// Used as the group id too.
constexpr uid_t kNobody = 65534;

// What a run as `user` in `folder` is told when it takes the folder's lock:
// "" when it may work there.
std::string AcquireAs(uid_t user, const fs::path& folder) {
    int channel[2];
    if (pipe(channel) != 0) {
        return "no pipe";
    }
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        std::string refusal;
        // The group has to change first: once setuid has given up the superuser's rights, setgid
        // would be refused. A run as the present user skips both.
        if (user != getuid() && (setgid(user) != 0 || setuid(user) != 0)) {
            refusal = "could not become the user";
        } else {
            WorkingFolderLock lock;
            // A refusal without a text gets one here, so that "" keeps its single meaning of being
            // let in.
            if (!lock.Acquire(WorkingFolder(folder), refusal) && refusal.empty()) {
                refusal = "refused without a word";
            }
        }
        const ssize_t written = write(channel[1], refusal.data(), refusal.size());
        _exit(written == static_cast<ssize_t>(refusal.size()) ? 0 : 1);
    }
    // The parent must give up its own writing end, or the loop below would never see the end of
    // the pipe and would wait forever.
    close(channel[1]);
    std::string told;
    char buffer[1024];
    // Emptied before waitpid, so that a child with a long text cannot block on a full pipe while
    // the parent waits for its exit.
    for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;) {
        told.append(buffer, static_cast<size_t>(got));
    }
    close(channel[0]);
    waitpid(child, nullptr, 0);
    return told;
}

}  // namespace

// A lock file that cannot be opened for writing or is a link must not let a
// second run in unlocked: only a folder that cannot be written at all is
// worked in without the lock. Run as the superuser and as nobody, for whom
// the modes count.
TEST(WorkingFolderLock, NeverLetsASecondRunInUnlocked) {
    TempDir elsewhere;
    WriteFile(elsewhere / "target", "not a lock");
    const std::string busy = "Another Velmora is working in this folder";
    const std::string link = "velmora.lock is a symbolic link, which Velmora does not follow";
    const struct {
        const char* what;
        uid_t user;
        std::function<void(const fs::path&)> prepare;
        bool heldByAnother;  // the test holds the lock while the run tries
        std::string told;    // the start of what the run is told; "" to work
    } cases[] = {
        {"a lock file of mode 444, held", kNobody,
         [](const fs::path& folder) {
             WriteFile(folder / kWorkingFolderLockName, "");
             fs::permissions(folder / kWorkingFolderLockName, fs::perms(0444));
         },
         true, busy},
        {"a lock file of mode 444, free", kNobody,
         [](const fs::path& folder) {
             WriteFile(folder / kWorkingFolderLockName, "");
             fs::permissions(folder / kWorkingFolderLockName, fs::perms(0444));
         },
         false, ""},
        {"a lock file nobody may open", kNobody,
         [](const fs::path& folder) {
             WriteFile(folder / kWorkingFolderLockName, "");
             // Without any rights on the file, nobody cannot find out whether another run holds
             // it, so the run is refused although the lock is free.
             fs::permissions(folder / kWorkingFolderLockName, fs::perms::none);
         },
         false, "The working folder "},
        {"a folder nobody may write, without a lock file", kNobody,
         [](const fs::path& folder) { fs::permissions(folder, fs::perms(0755)); }, false, ""},
        {"a link to a file elsewhere", getuid(),
         [&elsewhere](const fs::path& folder) {
             fs::create_symlink(elsewhere / "target", folder / kWorkingFolderLockName);
         },
         false, "The working folder "},
        {"a link to nothing", getuid(),
         [&elsewhere](const fs::path& folder) {
             // Opening this path with O_CREAT would create the missing target through the link,
             // which the last check of the test rules out.
             fs::create_symlink(elsewhere / "missing", folder / kWorkingFolderLockName);
         },
         false, "The working folder "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir work;
        // Opened to everyone before prepare runs, so that nobody can work in it unless the case
        // itself narrows the rights again.
        fs::permissions(work.path(), fs::perms::all);
        c.prepare(work.path());
        int held = -1;
        std::string reason;
        if (c.heldByAnother) {
            ASSERT_EQ(TakeLockFile(work.path(), kWorkingFolderLockName, held, reason),
                      LockResult::Held);
        }
        const std::string told = AcquireAs(c.user, work.path());
        // Every text starts with "", so a run that should be let in needs the exact comparison.
        if (c.told.empty()) {
            EXPECT_EQ(told, "");
        } else {
            EXPECT_TRUE(told.starts_with(c.told)) << told;
        }
        // The cases run as the test's own user and refused are the two links, and their message
        // must also name the link as the reason.
        if (c.user == getuid() && !c.told.empty()) {
            EXPECT_NE(told.find(link), std::string::npos) << told;
        }
        if (held >= 0) {
            close(held);
        }
        fs::permissions(work.path(), fs::perms::all);
    }
    // The link's target keeps its bytes, so no attempt truncated it or wrote through the link.
    EXPECT_EQ(ReadFile(elsewhere / "target"), "not a lock");
    EXPECT_FALSE(fs::exists(elsewhere / "missing"));
}

/*
 * Tests that the lock on the current folder shuts out a second process while it is held and lets
 * one in afterwards. The rival is a forked child that tries to acquire the lock itself and reports
 * through its exit status, 0 for the outcome hoped for.
 */
#include "simulator/working_folder_lock.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/test_support.h"

namespace fs = std::filesystem;
using testing_support::ScopedCurrentDir;
using testing_support::TempDir;

namespace {

// Whether a process other than this one gets the lock of the current folder.
bool AnotherProcessGetsTheLock() {
    const pid_t child = fork();
    if (child == 0) {
        WorkingFolderLock lock;
        std::string refusal;
        // _exit leaves without the exit handlers and output buffers the child copied from the test
        // program.
        _exit(lock.Acquire(refusal) ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child killed by a signal counts as not having got the lock.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

TEST(WorkingFolderLock, HoldsTheFolderUntilItGoes) {
    TempDir work;
    // Acquire is given no path, so the test has to stand in the folder first.
    ScopedCurrentDir inWork(work.path());
    {
        WorkingFolderLock lock;
        std::string refusal;
        ASSERT_TRUE(lock.Acquire(refusal));
        EXPECT_FALSE(AnotherProcessGetsTheLock());

        // Seen from the second run, which is told why it stops.
        const pid_t child = fork();
        if (child == 0) {
            WorkingFolderLock second;
            std::string text;
            const bool got = second.Acquire(text);
            const std::string expected = "Another Velmora is working in this folder (" +
                                         fs::current_path().string() +
                                         "). Wait until it has finished, or work in another "
                                         "folder, and start again.";
            // A failed EXPECT in the child would be lost to the parent, so both conditions go into
            // the exit status.
            _exit(!got && text == expected ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // The guard has gone out of scope, so a new process gets in; its file stays in the folder all
    // the same.
    EXPECT_TRUE(AnotherProcessGetsTheLock());
    EXPECT_TRUE(fs::is_regular_file(work / kWorkingFolderLockName));
}

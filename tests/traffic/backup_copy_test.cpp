// The copy behind the first-run backup of the traffic file: it never replaces
// what holds the backup's name, and a copy that fails leaves nothing there.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <string>

#include "simulator/file_io.h"
#include "tests/support/test_support.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

TEST(CopyFileWithoutOverwriting, CopiesOnlyWhenNothingHoldsTheName) {
    const std::string traffic(100000, 'T');
    const struct {
        const char* name;
        void (*prepare)(const fs::path& folder);
        bool copied;
        std::set<std::string> names;
    } cases[] = {
        {"no backup yet", [](const fs::path&) {}, true, {"TRAFFIC.BGL", "BACKUP.BGL"}},
        {"a backup already there",
         [](const fs::path& folder) { WriteFile(folder / "BACKUP.BGL", "first backup"); },
         false,
         {"TRAFFIC.BGL", "BACKUP.BGL"}},
        // Following the link would create a file where it points.
        {"a dangling link under the name",
         [](const fs::path& folder) {
             fs::create_symlink(folder / "elsewhere", folder / "BACKUP.BGL");
         },
         false,
         {"TRAFFIC.BGL", "BACKUP.BGL"}},
        {"no traffic file",
         [](const fs::path& folder) { fs::remove(folder / "TRAFFIC.BGL"); },
         false,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir folder;
        WriteFile(folder / "TRAFFIC.BGL", traffic);
        c.prepare(folder.path());
        const std::string before =
            fs::is_regular_file(folder / "BACKUP.BGL") ? ReadFile(folder / "BACKUP.BGL") : "";

        std::string error;
        EXPECT_EQ(CopyFileWithoutOverwriting(folder / "TRAFFIC.BGL", folder / "BACKUP.BGL", error),
                  c.copied);

        EXPECT_EQ(Names(folder.path()), c.names);
        if (c.copied) {
            EXPECT_EQ(ReadFile(folder / "BACKUP.BGL"), traffic);
        } else {
            EXPECT_FALSE(error.empty());
            if (!before.empty()) {
                EXPECT_EQ(ReadFile(folder / "BACKUP.BGL"), before);
            }
        }
    }
}

// A file size limit makes every write past 4 KB fail, as a full disk would.
// Run in a child process, so that the limit ends with it.
void CopyUnderFileSizeLimit(const fs::path& folder) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = 4096;
    setrlimit(RLIMIT_FSIZE, &limit);
    std::string error;
    const bool copied =
        CopyFileWithoutOverwriting(folder / "TRAFFIC.BGL", folder / "BACKUP.BGL", error);
    std::exit(copied ? 1 : 0);
}

TEST(CopyFileWithoutOverwriting, WriteThatBreaksOffLeavesNoBackup) {
    TempDir folder;
    WriteFile(folder / "TRAFFIC.BGL", std::string(100000, 'T'));
    EXPECT_EXIT(CopyUnderFileSizeLimit(folder.path()), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(Names(folder.path()), std::set<std::string>{"TRAFFIC.BGL"});
}

}  // namespace

// The Windows build under real Wine, in a 64-bit prefix that holds the
// sample installation's simulator where a 32-bit setup registers it: the
// tests of its platform layer, cross-built with it, must pass there, and
// velmora-cli.exe must leave every file and say every word as velmora-cli
// does on the same sample and seed.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "simulator/working_folder_lock.h"
#include "tests/support/programs.h"
#include "tests/support/test_support.h"
#include "tests/wine/wine_programs.h"
#include "tests/wine/wine_session.h"

namespace fs = std::filesystem;
using namespace testing_support;

namespace {

fs::path WindowsProgram(const std::string& name) {
    return fs::path(VELMORA_WINDOWS_BIN_DIR) / name;
}

// Skips without the Windows build (scripts/build-windows.sh makes it) or
// Wine; a prefix that Wine could not make fails.
#define REQUIRE_WINDOWS_BUILD(program)                                           \
    do {                                                                         \
        if (!fs::exists(WindowsProgram(program))) {                              \
            GTEST_SKIP() << WindowsProgram(program).string()                     \
                         << " is not built; scripts/build-windows.sh builds it"; \
        }                                                                        \
        if (!WineSession::Get().ready()) {                                       \
            if (WineSession::Get().failed()) {                                   \
                FAIL() << WineSession::Get().reason();                           \
            }                                                                    \
            GTEST_SKIP() << WineSession::Get().reason();                         \
        }                                                                        \
    } while (false)

TEST(WindowsPlatformLayer, ItsOwnTestsPassUnderWine) {
    REQUIRE_WINDOWS_BUILD("velmora_windows_platform_tests.exe");
    TempDir work;
    const ProgramRun run = WineSession::Get().RunWine(
        {WindowsProgram("velmora_windows_platform_tests.exe").string()}, work.path());
    WineSession::Get().WaitForWine();
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
}

// What a run of velmora-cli says and leaves: its exit status and streams,
// and every file it may write, in the working folder and the simulator's.
using Outcome = std::map<std::string, std::string>;

const char* const kWorkFiles[] = {"report.txt", "sccache.txt", "Aircraft.txt", "FlightPlans.txt"};

Outcome Observe(const ProgramRun& run, const fs::path& work) {
    const fs::path root = WineSession::Get().simulatorRoot();
    Outcome seen = {{"exit status", std::to_string(run.exitCode)},
                    {"standard output", run.out},
                    {"standard error", run.err}};
    const std::map<std::string, fs::path> files = {
        {"airlines.cfg", root / "Aircraft" / "airlines.cfg"},
        {"traffic file", root / "Scenedb" / "Atc" / "Scenery" / "TRAFFIC.BGL"},
        {"backup", root / "Scenedb" / "Atc" / "BACKUP_TRAFFIC.BGL"},
        {"previous copy", root / "Scenedb" / "Atc" / "PREVIOUS_TRAFFIC.BGL"},
    };
    for (const char* name : kWorkFiles) {
        seen[name] = fs::exists(work / name) ? ReadFile(work / name) : "(missing)";
    }
    for (const auto& [name, file] : files) {
        seen[name] = fs::exists(file) ? ReadFile(file) : "(missing)";
    }
    return seen;
}

// The runs of one session on a fresh sample: the stages from the
// simulator's files with a compile, the airports from the cache, the
// traffic from the text files, and the original traffic put back.
const std::vector<std::vector<std::string>> kRuns = {
    {"--seed=2002", "--compile", "--write-airlines"},
    {"--scenery=cache", "--seed=7", "--compile"},
    {"--scenery=cache", "--traffic=files", "--seed=11", "--compile"},
    {"--restore=original"},
};

// `start` runs velmora-cli with its arguments in the working folder.
template <typename Start>
std::vector<Outcome> RunAll(Start start) {
    SampleInPrefix sample;
    std::vector<Outcome> outcomes;
    for (const std::vector<std::string>& arguments : kRuns) {
        outcomes.push_back(Observe(start(arguments, sample.work()), sample.work()));
    }
    return outcomes;
}

std::string Shown(const std::vector<std::string>& arguments) {
    std::string text = "velmora-cli";
    for (const std::string& argument : arguments) {
        text += " " + argument;
    }
    return text;
}

// Sizes only where a failed comparison of megabytes would bury the report.
void ExpectSame(const Outcome& windows, const Outcome& linux, const std::string& run) {
    for (const auto& [name, expected] : linux) {
        const std::string& actual = windows.at(name);
        if (expected.size() < 2000) {
            EXPECT_EQ(actual, expected) << name << " of " << run;
            continue;
        }
        size_t first = 0;
        while (first < actual.size() && first < expected.size() &&
               actual[first] == expected[first]) {
            ++first;
        }
        EXPECT_TRUE(actual == expected)
            << name << " of " << run << ": " << actual.size() << " bytes instead of "
            << expected.size() << ", first difference at byte " << first;
    }
}

TEST(WindowsCli, GivesTheLinuxBuildsOutputsByteForByte) {
    REQUIRE_WINDOWS_BUILD("velmora-cli.exe");
    WineSession& session = WineSession::Get();
    const std::vector<Outcome> linux =
        RunAll([&](const std::vector<std::string>& arguments, const fs::path& work) {
            return RunProgram("velmora-cli", arguments, work, session.prefix());
        });
    const std::vector<Outcome> windows =
        RunAll([&](const std::vector<std::string>& arguments, const fs::path& work) {
            std::vector<std::string> line = {WindowsProgram("velmora-cli.exe").string()};
            line.insert(line.end(), arguments.begin(), arguments.end());
            ProgramRun run = session.RunWine(line, work);
            session.WaitForWine();
            return run;
        });
    ASSERT_EQ(linux.front().at("exit status"), "0") << linux.front().at("standard error");
    for (size_t i = 0; i < kRuns.size(); ++i) {
        ExpectSame(windows[i], linux[i], Shown(kRuns[i]));
    }
}

ProgramRun RunLinux(const std::vector<std::string>& arguments, const fs::path& work) {
    return RunProgram("velmora-cli", arguments, work, WineSession::Get().prefix());
}

ProgramRun RunWindows(const std::vector<std::string>& arguments, const fs::path& work) {
    std::vector<std::string> line = {WindowsProgram("velmora-cli.exe").string()};
    line.insert(line.end(), arguments.begin(), arguments.end());
    ProgramRun run = WineSession::Get().RunWine(line, work);
    WineSession::Get().WaitForWine();
    return run;
}

// `text` with every mention of `folder` as `start` names it (the host path,
// or Wine's Z:\ path) made "<work>".
std::string WithoutFolder(std::string text, const fs::path& folder, bool windows) {
    std::string named = folder.string();
    if (windows) {
        std::replace(named.begin(), named.end(), '/', '\\');
        named = "Z:" + named;
    }
    for (size_t at = text.find(named); at != std::string::npos; at = text.find(named, at)) {
        text.replace(at, named.size(), "<work>");
    }
    return text;
}

TEST(WindowsCli, ASecondRunInTheSameFolderIsRefusedAsOnLinux) {
    REQUIRE_WINDOWS_BUILD("velmora_windows_platform_tests.exe");
    SampleInPrefix sample;
    const std::vector<std::string> arguments = {"--seed=2002"};
    ProgramRun linux;
    {
        int fd = -1;
        std::string reason;
        ASSERT_EQ(TakeLockFile(sample.work(), kWorkingFolderLockName, fd, reason),
                  LockResult::Held);
        linux = RunLinux(arguments, sample.work());
        close(fd);
    }
    // A Windows run holds the lock by Windows' own calls meanwhile.
    const pid_t holder =
        StartProgram(WineSession::Get().wine().string(),
                     {WindowsProgram("velmora_windows_platform_tests.exe").string(), "--hold-lock",
                      sample.work().string()},
                     sample.work(), WineSession::Get().prefix());
    for (int tick = 0; tick < 200 && !fs::exists(sample.work() / "holding.txt"); ++tick) {
        usleep(100000);
    }
    ASSERT_TRUE(fs::exists(sample.work() / "holding.txt"));
    std::vector<std::string> line = {WindowsProgram("velmora-cli.exe").string()};
    line.insert(line.end(), arguments.begin(), arguments.end());
    const ProgramRun windows = WineSession::Get().RunWine(line, sample.work());
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    WineSession::Get().WaitForWine();
    EXPECT_NE(linux.exitCode, 0);
    EXPECT_EQ(windows.exitCode, linux.exitCode);
    EXPECT_EQ(windows.out, linux.out);
    EXPECT_EQ(WithoutFolder(windows.err, sample.work(), true),
              WithoutFolder(linux.err, sample.work(), false));
}

// The compiler that tools.cfg names crashes half way: both builds fail the
// stage, leave the simulator's files and the cache as the run before left
// them (the new text files are saved before the compile, as they should),
// and say the same, but for the crash's status: Wine gives the low byte of
// what Windows gives.
TEST(WindowsCli, AFailingToolKeepsEveryFileAsOnLinux) {
    REQUIRE_WINDOWS_BUILD("velmora-cli.exe");
    const std::vector<std::string> arguments = {"--scenery=cache", "--seed=7", "--compile"};
    std::vector<Outcome> outcomes;
    for (const auto run : {RunLinux, RunWindows}) {
        SampleInPrefix sample;
        ASSERT_EQ(run(kRuns.front(), sample.work()).exitCode, 0);
        const Outcome before = Observe(ProgramRun{}, sample.work());
        const std::string tool = InstallToolInPrefix(WineSession::Get().prefix(),
                                                     "crashing_tool.exe", "TCompiler.exe", 64);
        WriteFile(sample.work() / "tools.cfg", "tcompiler=" + tool + "\n");
        Outcome after = Observe(run(arguments, sample.work()), sample.work());
        EXPECT_NE(after["exit status"], "0");
        for (const auto& [name, bytes] : before) {
            if (name != "exit status" && name != "standard output" && name != "standard error" &&
                name != "report.txt" && name != "Aircraft.txt" && name != "FlightPlans.txt") {
                EXPECT_TRUE(after[name] == bytes) << name << " changed";
            }
        }
        after.erase("standard error");
        outcomes.push_back(after);
    }
    ExpectSame(outcomes[1], outcomes[0], Shown(arguments) + " with a crashing compiler");
}

}  // namespace

// The Windows build under real Wine, in a 64-bit prefix that holds the
// sample installation's simulator where a 32-bit setup registers it: the
// tests of its platform layer, cross-built with it, must pass there, and
// velmora-cli.exe must leave every file and say every word as velmora-cli
// does on the same sample and seed.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/programs.h"
#include "tests/support/test_support.h"
#include "tests/wine/wine_session.h"

namespace fs = std::filesystem;
using namespace testing_support;

namespace {

fs::path WindowsProgram(const std::string& name) {
    return fs::path(VELMORA_WINDOWS_BIN_DIR) / name;
}

// Skips without the Windows build (scripts/build-windows.sh makes it) or
// Wine; a prefix that Wine could not make fails.
#define REQUIRE_WINDOWS_BUILD(program)                                                   \
    do {                                                                                 \
        if (!fs::exists(WindowsProgram(program))) {                                      \
            GTEST_SKIP() << WindowsProgram(program).string()                             \
                         << " is not built; scripts/build-windows.sh builds it";         \
        }                                                                                \
        if (!WineSession::Get().ready()) {                                               \
            if (WineSession::Get().failed()) {                                           \
                FAIL() << WineSession::Get().reason();                                   \
            }                                                                            \
            GTEST_SKIP() << WineSession::Get().reason();                                 \
        }                                                                                \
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

}  // namespace

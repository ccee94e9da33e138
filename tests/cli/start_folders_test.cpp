// Where velmora-cli works: started as from a menu or a script in a folder
// without rule files, and told with --work and --prefix, as a real process.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/programs.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;
using testing_support::ProgramRun;
using testing_support::ReadFile;
using testing_support::RunProgram;
using testing_support::SampleInstallation;
using testing_support::ScopedEnv;
using testing_support::TempDir;
using testing_support::TextLines;
using testing_support::WriteFile;

namespace {

// The defaults a run hands out are compared byte for byte with the files in this folder, so a
// changed default needs no change here.
const fs::path& kResources = testing_support::kResourceFolder;
// The files a working folder must hold after the first start. Both a first start and a start with
// one of them missing are checked against the resources.
const char* const kRuleFiles[] = {"air_class.cfg", "air_nat.cfg", "tools.cfg"};

}  // namespace

// The first start makes the folder and gives it the defaults; a later one
// leaves what the user changed and works there from start to end.
TEST(CliStartFolders, WithoutRuleFilesItWorksInAFolderOfItsOwn) {
    SampleInstallation sample;
    // Three separate folders: one to hold the data home, one to be the current folder, and one
    // given as a prefix without a simulator. Keeping them apart shows which of them the program
    // wrote to.
    TempDir data, started, noSimulator;
    // Neither "made" nor "data" exists yet, so the first start has to make three levels, ending in
    // "velmora".
    const fs::path dataHome = data / "made" / "data";
    const fs::path own = dataHome / "velmora";
    ScopedEnv xdg("XDG_DATA_HOME", dataHome.string());

    // The run fails for lack of a simulator, yet the rule files must be there afterwards: the
    // folder is set up before that failure ends the run.
    const ProgramRun first =
        RunProgram("velmora-cli", {"--quiet"}, started.path(), noSimulator.path());
    EXPECT_EQ(first.exitCode, 1) << "no simulator in that prefix: " << first.err;
    for (const char* name : kRuleFiles) {
        EXPECT_EQ(ReadFile(own / name), ReadFile(kResources / name)) << name;
    }
    EXPECT_EQ(testing_support::FileMode(own), 0700u);
    EXPECT_EQ(testing_support::FileMode(data / "made"), 0700u)
        << "the folders above it are made owner-only too";

    // The appended line makes the file differ from the default, so a second start that copied the
    // defaults again would show. The removed tools.cfg covers the opposite case, a file that must
    // be copied.
    const std::string edited = ReadFile(own / "air_class.cfg") + "; my own rules\n";
    WriteFile(own / "air_class.cfg", edited);
    fs::remove(own / "tools.cfg");
    // --prefix wins over the WINEPREFIX it was started with.
    const ProgramRun second = RunProgram(
        "velmora-cli", {"--seed=1", "--no-save", "--quiet", "--prefix", sample.prefix().string()},
        started.path(), noSimulator.path());
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(TextLines(second.out).size(), 4u) << second.out;
    EXPECT_EQ(ReadFile(own / "air_class.cfg"), edited);
    EXPECT_EQ(ReadFile(own / "tools.cfg"), ReadFile(kResources / "tools.cfg"))
        << "a default the folder lacks is given back";
    // Files the run writes belong in the same folder as the rules it read, even though the process
    // was started elsewhere.
    EXPECT_TRUE(fs::exists(own / "report.txt"));
    EXPECT_TRUE(fs::exists(own / "sccache.txt"));
    EXPECT_TRUE(fs::is_empty(started.path())) << "nothing lands where it was started";
}

// Relative names are taken from where it started, where it stays,
// and the prefix reaches the carried decompiler, which finds the simulator
// by itself.
TEST(CliStartFolders, WorkAndPrefixNameTheFoldersFromWhereItStarted) {
    SampleInstallation sample;
    TempDir data;
    ScopedEnv xdg("XDG_DATA_HOME", data.path().string());
    // This folder is never made, so the run can succeed only if --prefix replaces the variable for
    // the program and for the tool it starts.
    ScopedEnv prefix("WINEPREFIX", (data / "no-prefix").string());
    // A sibling of the sample's work folder, so that "../work" and "../prefix" lead from here to
    // the sample's own folders.
    const fs::path started = sample.work().parent_path() / "elsewhere";
    fs::create_directory(started);

    // The options are given in both forms, --work=DIR as one argument and --prefix DIR as two.
    const ProgramRun run = RunProgram(
        "velmora-cli", {"--work=../work", "--prefix", "../prefix", "--seed=2", "--quiet"}, started,
        std::nullopt);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> lines = TextLines(run.out);
    // This has to stop the test on a mismatch, as lines[2] below would otherwise read past the end
    // of a shorter output.
    ASSERT_EQ(lines.size(), 4u) << run.out;
    EXPECT_EQ(lines[2], "Traffic: Loaded 46 AI aircraft, 23000 plans, 75871 legs");
    EXPECT_TRUE(fs::exists(sample.work() / "FlightPlans.txt"));
    EXPECT_TRUE(fs::is_empty(started));
    // XDG_DATA_HOME points here, so a "velmora" folder would appear if the program set up its own
    // folder despite --work.
    EXPECT_TRUE(fs::is_empty(data.path())) << "no folder of its own when one is named";
}

TEST(CliStartFolders, AFolderItCannotUseEndsTheRunWithStatusOne) {
    TempDir temp, started;
    // An ordinary file serves two cases: named as the working folder itself, and standing where a
    // parent of the data home would have to be a folder.
    WriteFile(temp / "file", "");
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        // In the first two cases this is a usable place, so that falling back to a folder of its
        // own after a bad --work would leave "data" behind and be noticed.
        fs::path dataHome;
        // In the last case the message names both the folder wanted, ending in "velmora", and the
        // one above it where making folders failed.
        std::string message;
    } cases[] = {
        {"missing",
         {"--work", (temp / "missing").string()},
         temp / "data",
         "Cannot work in the folder " + (temp / "missing").string() +
             ": No such file or directory. Name another with --work DIR."},
        {"a file",
         {"--work=" + (temp / "file").string()},
         temp / "data",
         "Cannot work in the folder " + (temp / "file").string() +
             ": Not a directory. Name another with --work DIR."},
        {"own folder below a file",
         {},
         temp / "file" / "data",
         "Cannot set up the working folder " + (temp / "file" / "data" / "velmora").string() +
             " (cannot make " + (temp / "file" / "data").string() +
             ": Not a directory). Name another with --work DIR."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnv xdg("XDG_DATA_HOME", c.dataHome.string());
        const ProgramRun run = RunProgram("velmora-cli", c.arguments, started.path(), temp.path());
        EXPECT_EQ(run.exitCode, 1);
        // The whole of standard error is compared, so a second message or a missing line end fails
        // too.
        EXPECT_EQ(run.err, "Velmora: error: " + c.message + "\n");
        EXPECT_TRUE(run.out.empty()) << run.out;
        EXPECT_FALSE(fs::exists(temp / "data"));
        EXPECT_TRUE(fs::is_empty(started.path()));
    }
}

// The original tools' path in a prefix as users have it: the sample
// installation's own 32-bit prefix, as make-sample-sim writes it and as Wine
// itself then sets it up on the first run, rather than a fresh 64-bit one
// from wineboot. Each test has a fresh sample of its own, so the tests run
// side by side; only those that need Wine pay for its first start in a
// prefix.

#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/tool_config.h"
#include "simulator/carried_tools.h"
#include "simulator/host_path.h"
#include "simulator/run_command.h"
#include "tests/support/programs.h"
#include "tests/support/test_support.h"
#include "tests/wine/wine_programs.h"

namespace fs = std::filesystem;
using namespace testing_support;

namespace {

const std::vector<std::string> kCompile = {"--seed=2002", "--compile", "--quiet"};

// The helpers are public, for the tables' functions.
class SampleOwnPrefix : public ::testing::Test {
  public:
    void SetUp() override {
        if (!wine_.missing.empty()) {
            GTEST_SKIP() << wine_.missing;
        }
        sample_.emplace();
    }
    void TearDown() override {
        if (sample_) {
            EndWine(wine_, prefix());
        }
    }

    const SampleInstallation& sample() const { return *sample_; }
    fs::path prefix() const { return sample_->prefix(); }
    fs::path work() const { return sample_->work(); }
    fs::path Host(const char* windowsPath) const { return ResolveHostPath(prefix(), windowsPath); }
    fs::path trafficFile() const { return Host("C:\\FS2002\\SCENEDB\\ATC\\SCENERY\\TRAFFIC.BGL"); }
    fs::path backupFile() const { return Host("C:\\FS2002\\SCENEDB\\ATC\\BACKUP_TRAFFIC.BGL"); }
    fs::path previousFile() const { return Host("C:\\FS2002\\SCENEDB\\ATC\\PREVIOUS_TRAFFIC.BGL"); }

    // Installs a Windows build where a user keeps the original tools.
    std::string InstallInPrefix(const std::string& tool, const std::string& name, int bits) const {
        return InstallToolInPrefix(prefix(), tool, name, bits);
    }
    // tools.cfg naming all three tools of `bits` bits, installed in the prefix.
    std::string InstallAllInPrefix(int bits) const {
        return "scdis=" + InstallInPrefix("scdis.exe", "scdis.exe", bits) +
               "\r\ntcompiler=" + InstallInPrefix("tcompiler.exe", "TCompiler.exe", bits) +
               "\r\ntdecompiler=" + InstallInPrefix("tdecompiler.exe", "TDecompiler.exe", bits) +
               "\r\n";
    }

    ProgramRun Cli(const std::vector<std::string>& arguments = kCompile) const {
        return RunProgram("velmora-cli", arguments, work(), prefix());
    }

    // Every file of the user's that a stage may replace, by name.
    std::vector<std::string> UsersFiles() const {
        std::vector<std::string> files;
        for (const char* name :
             {"sccache.txt", "Aircraft.txt", "FlightPlans.txt", "Airports.txt", "report.txt"}) {
            files.push_back(std::string(name) + ": " + FileFingerprint(work() / name));
        }
        files.push_back("traffic file: " + FileFingerprint(trafficFile()));
        files.push_back("backup: " + FileFingerprint(backupFile()));
        files.push_back("previous traffic: " + FileFingerprint(previousFile()));
        return files;
    }

    // The temporary folder holds the samples too.
    bool NothingExtracted() const {
        return testing_support::ToolCopiesBelow(temporary_.path()).empty();
    }

    const WinePrograms wine_ = FindWinePrograms();
    // No debug output, and no offer to install Mono or Gecko on Wine's
    // first start, which a console tool never needs.
    ScopedEnv debug_{"WINEDEBUG", "-all"};
    ScopedEnv overrides_{"WINEDLLOVERRIDES", "mscoree,mshtml="};
    TempDir temporary_;
    ScopedEnv tmpdir_{"TMPDIR", temporary_.path().string()};
    std::optional<SampleInstallation> sample_;
};

// Sizes only: a failed comparison of megabytes of text would bury the report.
::testing::AssertionResult SameFile(const fs::path& actual, const fs::path& expected) {
    const std::string a = FileFingerprint(actual);
    const std::string b = FileFingerprint(expected);
    if (a == b) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << actual << ": " << a << " instead of " << b;
}

}  // namespace

TEST_F(SampleOwnPrefix, TheBatchProgramGivesWithThe32BitToolsWhatItGivesWithTheCarriedOnes) {
    SampleInstallation carriedSample;
    const ProgramRun carried =
        RunProgram("velmora-cli", kCompile, carriedSample.work(), carriedSample.prefix());
    ASSERT_EQ(carried.exitCode, 0) << carried.err;

    // The disassembler by a host path, which z: reaches; the traffic tools
    // inside the prefix.
    WriteFile(work() / "tools.cfg",
              "scdis=" + WindowsTool("scdis.exe", 32).string() +
                  "\r\ntcompiler=" + InstallInPrefix("tcompiler.exe", "TCompiler.exe", 32) +
                  "\r\ntdecompiler=" + InstallInPrefix("tdecompiler.exe", "TDecompiler.exe", 32) +
                  "\r\n");
    const ProgramRun run = Cli();

    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, carried.out);
    EXPECT_EQ(run.err, carried.err);
    for (const char* name : {"report.txt", "sccache.txt", "Aircraft.txt", "FlightPlans.txt"}) {
        EXPECT_TRUE(SameFile(work() / name, carriedSample.work() / name));
    }
    const fs::path carriedTraffic =
        ResolveHostPath(carriedSample.prefix(), "C:\\FS2002\\SCENEDB\\ATC\\SCENERY\\TRAFFIC.BGL");
    EXPECT_TRUE(SameFile(trafficFile(), carriedTraffic));
    EXPECT_TRUE(SameFile(backupFile(), ResolveHostPath(carriedSample.prefix(),
                                                       "C:\\FS2002\\SCENEDB\\ATC\\BACKUP_"
                                                       "TRAFFIC.BGL")));
    EXPECT_TRUE(NothingExtracted());

    // What the 32-bit compiler replaced is kept beside the backup, and goes
    // back in place of what it wrote.
    EXPECT_TRUE(SameFile(previousFile(), backupFile()));
    const ProgramRun restored = Cli({"--restore=previous"});
    EXPECT_EQ(restored.exitCode, 0) << restored.err;
    EXPECT_TRUE(SameFile(trafficFile(), backupFile()));
}

// Tools that Wine would not run as the stage needs: the stage stops before
// it changes anything, with a box that names the line and what to do.
TEST_F(SampleOwnPrefix, ToolsWineWouldNotRunStopTheirStageAndLeaveEveryFileAsItWas) {
    const struct {
        const char* what;
        std::function<std::string(const SampleOwnPrefix&)> arrange;  // gives tools.cfg
        std::vector<std::string> arguments;
        std::function<std::string(const SampleOwnPrefix&)> message;
        // The stage that stops: the batch program prints the lines of those
        // before it as the earlier run did, and its own with the status of a
        // window that did not import (the generation's line in full: the
        // compiler is checked after it, before the text files are saved).
        size_t stage;
    } cases[] = {
        {"a text file named as the disassembler",
         [](const SampleOwnPrefix& t) {
             WriteFile(t.prefix() / "drive_c" / "AI Tools" / "scdis.exe",
                       "scdis.exe \"%1\" temp.sca\r\n");
             return std::string("scdis=C:\\AI Tools\\scdis.exe\r\n");
         },
         kCompile,
         [](const SampleOwnPrefix& t) {
             return "tools.cfg, line 1 (scdis=C:\\AI Tools\\scdis.exe): the file " +
                    (t.prefix() / "drive_c" / "AI Tools" / "scdis.exe").string() +
                    " is not a Windows program; name the tool's .exe file itself.";
         },
         1},
        {"the 64-bit builds in the sample's 32-bit prefix",
         [](const SampleOwnPrefix& t) { return t.InstallAllInPrefix(64); },
         {"--scenery=cache", "--seed=2002", "--compile", "--quiet"},
         [](const SampleOwnPrefix& t) {
             return "tools.cfg, line 3 (tdecompiler=C:\\AI Tools\\TDecompiler.exe): it is a "
                    "64-bit Windows program, and the Wine prefix " +
                    t.prefix().string() +
                    " is a 32-bit one (#arch=win32 in its system.reg), which runs only 32-bit "
                    "programs; name a 32-bit build of the tool (the original tools are 32-bit "
                    "programs).";
         },
         2},
        {"a prefix whose only drive is c:",
         [](const SampleOwnPrefix& t) {
             fs::remove(t.prefix() / "dosdevices" / "z:");
             return t.InstallAllInPrefix(32);
         },
         kCompile,
         [](const SampleOwnPrefix& t) {
             const std::string work = t.work().string();
             return "tools.cfg, line 1 (scdis=C:\\AI Tools\\scdis.exe): Wine would start the tool "
                    "elsewhere than in the working folder " +
                    work + ", which no drive of the Wine prefix " + t.prefix().string() +
                    " reaches; add a drive for " + work +
                    " (or a folder above it) in winecfg, or link one: ln -s " + work + " " +
                    (t.prefix() / "dosdevices" / "z:").string() + ".";
         },
         1},
        {"a 64-bit compiler in the sample's 32-bit prefix, after the text files were read",
         [](const SampleOwnPrefix& t) {
             return "tcompiler=" + t.InstallInPrefix("tcompiler.exe", "TCompiler.exe", 64) + "\r\n";
         },
         {"--scenery=cache", "--traffic=files", "--seed=2002", "--compile", "--quiet"},
         [](const SampleOwnPrefix& t) {
             return "tools.cfg, line 1 (tcompiler=C:\\AI Tools\\TCompiler.exe): it is a "
                    "64-bit Windows program, and the Wine prefix " +
                    t.prefix().string() +
                    " is a 32-bit one (#arch=win32 in its system.reg), which runs only 32-bit "
                    "programs; name a 32-bit build of the tool (the original tools are 32-bit "
                    "programs).";
         },
         3},
    };
    const char* const notImported[] = {"Import failed.", "Not Inmported.", "Import Failed"};
    // The generation writes its report afresh; every other file stays.
    const auto withoutReport = [](std::vector<std::string> files) {
        std::erase_if(files, [](const std::string& f) { return f.starts_with("report.txt: "); });
        return files;
    };
    for (const auto& c : cases) {
        SampleOwnPrefix& t = *this;
        sample_.emplace();
        // What an earlier run with the carried tools left.
        const ProgramRun before = Cli();
        ASSERT_EQ(before.exitCode, 0) << before.err;
        const std::vector<std::string> files = UsersFiles();
        const std::vector<std::string> stages = TextLines(before.out);
        std::string printed;
        for (size_t i = 0; i < c.stage && c.stage < 3; ++i) {
            printed += stages.at(i) + "\n";
        }
        const std::string refusal = "Velmora: error: " + c.message(t) + "\n";

        WriteFile(work() / "tools.cfg", c.arrange(t));
        const ProgramRun run = Cli(c.arguments);

        EXPECT_EQ(run.exitCode, 3) << c.what;
        if (c.stage < 3) {
            printed += stages.at(c.stage).substr(0, stages.at(c.stage).find(':') + 2) +
                       notImported[c.stage] + "\n";
            EXPECT_EQ(run.err, refusal) << c.what;
            EXPECT_EQ(run.out, printed) << c.what;
            EXPECT_EQ(UsersFiles(), files) << c.what;
        } else {
            // After the generation's own box and line.
            EXPECT_TRUE(run.err.ends_with("plans generated.\n" + refusal)) << run.err;
            EXPECT_TRUE(run.out.ends_with("\n" + stages.at(3) + "\n")) << run.out;
            EXPECT_EQ(withoutReport(UsersFiles()), withoutReport(files)) << c.what;
        }
        EXPECT_TRUE(NothingExtracted()) << c.what;
    }
}

// Wine's loader in the sample's own prefix: what StartFailed recognises, and
// Wine's refusal of a 64-bit program there, which it does not (PrepareTool
// refuses that one before it runs).
TEST_F(SampleOwnPrefix, WinesLoaderTellsWhatItCouldNotStart) {
    ScopedEnv prefix("WINEPREFIX", this->prefix().string());
    const struct {
        const char* what;
        fs::path file;
        int exitCode;
        bool startFailed;
    } cases[] = {
        {"the 32-bit decompiler", WindowsTool("tdecompiler.exe", 32), 0, false},
        {"the 32-bit tool whose DLL is missing", WindowsTool("missing_dll_tool.exe", 32), 53, true},
    };
    for (const auto& c : cases) {
        fs::remove(work() / "FlightPlans.txt");
        std::istringstream line("tdecompiler=" + c.file.string());
        ToolConfig config;
        ReadToolConfig(line, config);
        PreparedTool tool;
        std::string error;
        ASSERT_TRUE(PrepareTool(kToolTrafficDecompiler, config, WorkingFolder(work()), tool, error))
            << error;
        int exitCode = -1;
        ASSERT_TRUE(RunCommand(tool.command() + " /np", RunMode::WaitForEnd, Console::Hidden,
                               exitCode, work()));
        EXPECT_EQ(exitCode, c.exitCode) << c.what;
        EXPECT_EQ(tool.StartFailed(exitCode), c.startFailed) << c.what;
        EXPECT_EQ(fs::exists(work() / "FlightPlans.txt"), !c.startFailed) << c.what;
    }

    const ProgramRun wide =
        RunProgram(wine_.wine.string(), {WindowsTool("tdecompiler.exe").string(), "/np"}, work(),
                   this->prefix());
    EXPECT_EQ(wide.exitCode, 1) << wide.out << wide.err;
    EXPECT_NE(wide.out.find("Application could not be started"), std::string::npos) << wide.out;
    EXPECT_FALSE(fs::exists(work() / "FlightPlans.txt"));
}

namespace {

// The process whose parent is `parent`, or 0.
pid_t ChildOf(pid_t parent) {
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::string status;
        try {
            status = ReadFile(entry.path() / "status");
        } catch (const std::exception&) {
            continue;  // ended while it was looked at
        }
        if (status.find("\nPPid:\t" + std::to_string(parent) + "\n") != std::string::npos) {
            return static_cast<pid_t>(std::stoi(name));
        }
    }
    return 0;
}

// Whether `pid` runs, a zombie not counted.
bool Runs(pid_t pid) {
    std::string stat;
    try {
        stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    } catch (const std::exception&) {
        return false;
    }
    const size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z' &&
           stat[close + 2] != 'X';
}

}  // namespace

// Wine runs the Windows program in the process it was started as, and keeps
// its server and services apart (those end by themselves once no program of
// the prefix is left): that process must end with a run killed outright.
TEST_F(SampleOwnPrefix, AToolRunThroughWineEndsWithARunKilledOutright) {
    WriteFile(work() / "tools.cfg",
              "tcompiler=" + InstallInPrefix("waiting_tool.exe", "TCompiler.exe", 32) + "\r\n");
    const fs::path started = work() / "waiting-tool-started.txt";
    const pid_t cli = StartProgram("velmora-cli", kCompile, work(), prefix());
    int status = 0;
    // Generous: Wine's first start in a prefix sets it up first.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    while (!fs::exists(started) && std::chrono::steady_clock::now() < limit &&
           waitpid(cli, &status, WNOHANG) == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(fs::exists(started)) << "the tool never started";
    const pid_t tool = ChildOf(cli);
    ASSERT_GT(tool, 0);

    kill(cli, SIGKILL);
    waitpid(cli, &status, 0);

    const auto ends = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (Runs(tool) && std::chrono::steady_clock::now() < ends) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(Runs(tool)) << "the tool runs on";
    kill(tool, SIGKILL);
    EXPECT_FALSE(fs::exists(work() / "waiting-tool-finished.txt"));
}

// What the user has must survive every run that cannot be complete: a stage
// that fails says so, the batch program ends with a failure status, and the
// cache, airlines.cfg, the traffic text files, the traffic file and its
// backup are byte for byte what they were.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/faults/fault_support.h"
#include "tests/support/programs.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;
using testing_support::ToolCopiesBelow;
using namespace fault_testing;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

void ReplaceInFile(const fs::path& file, const std::string& from, const std::string& to) {
    std::string text = ReadFile(file);
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    WriteFile(file, text);
}

class UserFiles : public ::testing::Test {
  protected:
    UsedSample sample_;
};

}  // namespace

TEST_F(UserFiles, AStageThatCannotBeCompleteFailsAndChangesNothing) {
    const fs::path registry = sample_.prefix() / "system.reg";
    const std::string exePath = "\"EXE Path\"=\"C:\\\\FS2002\"";
    const struct {
        const char* what;
        std::function<void()> make;  // undone by restoring the sample
        std::function<void()> undo;
        std::vector<std::string> arguments;
        std::string lastStageLine;
        std::string errorBox;  // the start of the one error box
    } cases[] = {
        {"a root on a drive the prefix does not have",
         [&] { ReplaceInFile(registry, exePath, "\"EXE Path\"=\"D:\\\\FS2002\""); },
         [&] { ReplaceInFile(registry, "\"EXE Path\"=\"D:\\\\FS2002\"", exePath); },
         {"--write-airlines"},
         "Aircraft: Import failed.",
         "The registry of the Wine prefix " + sample_.prefix().string() +
             " gives the simulator's folder as \"D:\\FS2002\", but the prefix has no drive D: ("},
        {"a relative root",
         [&] { ReplaceInFile(registry, exePath, "\"EXE Path\"=\"FS2002\""); },
         [&] { ReplaceInFile(registry, "\"EXE Path\"=\"FS2002\"", exePath); },
         {},
         "Aircraft: Import failed.",
         "The registry of the Wine prefix " + sample_.prefix().string() +
             " gives the simulator's folder as \"FS2002\", which is not a full Windows path"},
        {"an aircraft folder that cannot be listed",
         [&] {
             fs::rename(sample_.aircraftFolder(), sample_.root() / "Aircraft.real");
             fs::create_symlink("Aircraft", sample_.aircraftFolder());
         },
         [&] {
             fs::remove(sample_.aircraftFolder());
             fs::rename(sample_.root() / "Aircraft.real", sample_.aircraftFolder());
         },
         {"--write-airlines"},
         "Aircraft: Import failed.",
         "The aircraft folder C:\\FS2002\\AIRCRAFT cannot be listed ("},
        {"an airport directory folder that cannot be listed",
         [&] {
             const fs::path afd = sample_.root() / "Scenedb" / "AFDFiles";
             fs::rename(afd / "scenery", afd / "scenery.real");
             fs::create_symlink("scenery", afd / "scenery");
         },
         [&] {
             const fs::path afd = sample_.root() / "Scenedb" / "AFDFiles";
             fs::remove(afd / "scenery");
             fs::rename(afd / "scenery.real", afd / "scenery");
         },
         {},
         "Scenery: Not Inmported.",
         "The airport directory folder C:\\FS2002\\SCENEDB\\AFDFILES\\SCENERY cannot be listed ("},
        // No traffic aircraft of the plans is in Aircraft.txt, so no plan
        // is generated; saving that would empty the text files, and
        // compiling it would empty the simulator's traffic.
        {"a generation without plans, compiled",
         [&] {
             WriteFile(sample_.work() / "Aircraft.txt", "AC#99999,0,\"Nothing flies this\"\r\n");
         },
         [] {},
         {"--scenery=cache", "--traffic=files", "--compile"},
         "Generation: Generation complete. 0 plans generated.",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sample_.RestoreWork();
        const FolderSnapshot simulator = Snapshot(sample_.root());
        const std::string backup =
            ReadFile(sample_.trafficFolder().parent_path() / "BACKUP_TRAFFIC.BGL");
        c.make();
        const FolderSnapshot work = Snapshot(sample_.work());
        std::vector<std::string> arguments = {"--seed=1", "--quiet"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());

        const ProgramRun run = sample_.Cli(arguments);

        EXPECT_EQ(run.exitCode, 3) << run.err;
        EXPECT_EQ(LastLine(run.out), c.lastStageLine) << run.out;
        const std::vector<std::string> boxes = ErrorBoxes(run.err);
        if (c.errorBox.empty()) {
            EXPECT_NE(run.err.find("Velmora: warning: The last generation produced no plans, so "
                                   "there is nothing to save. Press Generate first."),
                      std::string::npos)
                << run.err;
        } else {
            EXPECT_TRUE(boxes.size() == 1 && boxes[0].starts_with(c.errorBox)) << run.err;
        }
        EXPECT_EQ(Differences(WithoutReport(work), WithoutReport(Snapshot(sample_.work()))),
                  std::vector<std::string>{});
        c.undo();
        EXPECT_EQ(Differences(simulator, Snapshot(sample_.root())), std::vector<std::string>{});
        EXPECT_EQ(ReadFile(sample_.trafficFolder().parent_path() / "BACKUP_TRAFFIC.BGL"), backup);
    }
}

// Two runs in one folder would share temp.sca and the text files: the second
// one to start is refused, and the cache is whole after every pair.
TEST_F(UserFiles, TwoRunsInOneFolderNeverShareIt) {
    sample_.RestoreWork();
    const std::string cache = ReadFile(sample_.work() / "sccache.txt");
    int refused = 0;
    for (int pair = 0; pair < 20; ++pair) {
        SCOPED_TRACE(pair);
        ProgramRun runs[2];
        std::thread second([&] { runs[1] = sample_.Cli({"--seed=1", "--quiet", "--no-save"}); });
        runs[0] = sample_.Cli({"--seed=1", "--quiet", "--no-save"});
        second.join();
        for (const ProgramRun& run : runs) {
            if (run.exitCode == 4) {
                ++refused;
                EXPECT_EQ(run.out, "");
                EXPECT_NE(run.err.find("Velmora: error: Another Velmora is working in this folder"),
                          std::string::npos)
                    << run.err;
            } else {
                EXPECT_EQ(run.exitCode, 0) << run.err;
                EXPECT_NE(run.out.find("Scenery: Import completed. 4838 airports in "),
                          std::string::npos)
                    << run.out;
            }
        }
        EXPECT_EQ(ReadFile(sample_.work() / "sccache.txt"), cache);
    }
    RecordProperty("refused", refused);
}

namespace {

// Starts velmora-cli in `work` with its tools extracted below `tmpdir`, its
// output thrown away; returns its process id.
pid_t StartCli(const fs::path& work, const fs::path& prefix, const fs::path& tmpdir,
               const std::vector<std::string>& arguments) {
    return testing_support::StartProgram("velmora-cli", arguments, work, prefix, {}, tmpdir);
}

// Processes still running a program of `tmpdir`, the folder only this test's
// runs extract their tools into.
std::vector<std::string> ProcessesOf(const fs::path& tmpdir) {
    std::vector<std::string> found;
    std::error_code error;
    for (fs::directory_iterator it("/proc", error), end; !error && it != end; it.increment(error)) {
        const fs::directory_entry& entry = *it;
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        // A process may end while it is looked at; its file then reads as
        // nothing (ESRCH).
        std::string command;
        const int fd = open((entry.path() / "cmdline").c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        char buffer[4096];
        for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;) {
            command.append(buffer, static_cast<size_t>(got));
        }
        close(fd);
        if (command.find(tmpdir.string()) != std::string::npos) {
            found.push_back(name + ": " + command);
        }
    }
    return found;
}

}  // namespace

// Ctrl+C or a kill at any moment of a run that imports, generates and
// compiles: the tool that runs ends with the program, and every file of the
// user's is the old one or the complete new one.
TEST_F(UserFiles, AnInterruptedRunEndsItsToolAndLosesNothing) {
    const std::vector<std::string> arguments = {"--seed=1", "--quiet", "--compile"};
    sample_.RestoreWork();
    const std::string traffic = ReadFile(sample_.trafficFile());
    const fs::path backupFile = sample_.trafficFolder().parent_path() / "BACKUP_TRAFFIC.BGL";
    const std::string backup = ReadFile(backupFile);
    const std::string cache = ReadFile(sample_.work() / "sccache.txt");
    const std::string oldAircraft = ReadFile(sample_.work() / "Aircraft.txt");
    const std::string oldPlans = ReadFile(sample_.work() / "FlightPlans.txt");
    TempDir temporary;

    const auto started = std::chrono::steady_clock::now();
    int status = 0;
    waitpid(StartCli(sample_.work(), sample_.prefix(), temporary.path(), arguments), &status, 0);
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - started);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::string newTraffic = ReadFile(sample_.trafficFile());
    const std::string newAircraft = ReadFile(sample_.work() / "Aircraft.txt");
    const std::string newPlans = ReadFile(sample_.work() / "FlightPlans.txt");
    ASSERT_NE(newTraffic, traffic);

    std::mt19937 random(2002);
    std::uniform_int_distribution<long> moment(0, took.count() * 11 / 10);
    for (int run = 0; run < 30; ++run) {
        const int signalNumber = run % 2 == 0 ? SIGINT : SIGTERM;
        const long at = moment(random);
        SCOPED_TRACE(::testing::Message()
                     << "run " << run << ", signal " << signalNumber << " after " << at << " us");
        sample_.RestoreWork();
        WriteFile(sample_.trafficFile(), traffic);

        const pid_t cli = StartCli(sample_.work(), sample_.prefix(), temporary.path(), arguments);
        std::this_thread::sleep_for(std::chrono::microseconds(at));
        kill(cli, signalNumber);
        waitpid(cli, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) ? WEXITSTATUS(status) == 0 : WTERMSIG(status) == signalNumber)
            << status;

        // Generous: a loaded machine, or the sanitizers, slow the killed
        // tools' end, and a passing run does not wait for it.
        std::vector<std::string> left = ProcessesOf(temporary.path());
        for (int wait = 0; wait < 400 && !left.empty(); ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            left = ProcessesOf(temporary.path());
        }
        EXPECT_EQ(left, std::vector<std::string>{});

        EXPECT_EQ(ReadFile(sample_.work() / "sccache.txt"), cache);
        const std::string aircraft = ReadFile(sample_.work() / "Aircraft.txt");
        const std::string plans = ReadFile(sample_.work() / "FlightPlans.txt");
        EXPECT_TRUE((aircraft == oldAircraft && plans == oldPlans) ||
                    (aircraft == newAircraft && plans == newPlans));
        const std::string now = ReadFile(sample_.trafficFile());
        EXPECT_TRUE(now == traffic || now == newTraffic);
        EXPECT_EQ(ReadFile(backupFile), backup);
    }

    // The next run removes what killed runs left in the temporary folder.
    sample_.RestoreWork();
    waitpid(StartCli(sample_.work(), sample_.prefix(), temporary.path(), {"--quiet", "--no-save"}),
            &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(ToolCopiesBelow(temporary.path()), std::vector<fs::path>{});
    std::vector<std::string> runFolders;
    for (const auto& entry : fs::directory_iterator(temporary.path())) {
        runFolders.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(runFolders, std::vector<std::string>{});
}

// The carried tools as real processes that crash, are killed or hang: the
// program waits for them as long as they run, then goes on with the failure
// of its stage, and the simulator's files stay as they were.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "simulator/host_path.h"
#include "tests/faults/fault_support.h"

namespace fs = std::filesystem;
using namespace fault_testing;
using testing_support::ReadFile;
using testing_support::RunProgram;
using testing_support::SampleInstallation;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

const char* BlowName(Blow blow) {
    switch (blow) {
        case Blow::Kill:
            return "killed";
        case Blow::Crash:
            return "crashed";
        case Blow::Hang:
            return "hung, then killed";
        case Blow::KillRun:
            return "its run killed";
    }
    return "";
}

}  // namespace

TEST(CarriedTools, AToolThatDiesOrHangsFailsItsStageAndLeavesTheSimulatorAlone) {
    if (!TracingWorks()) {
        GTEST_SKIP() << "this process may not follow the processes it starts (ptrace), so the "
                        "tools cannot be caught as they start";
    }
    const UsedSample sample;
    const struct {
        const char* tool;
        std::vector<std::string> arguments;
        int nth;  // which started program is the tool
        std::string lastStageLine;
        std::string errorBox;  // the start of the one error box
        bool workUnchanged;
    } cases[] = {
        // The two files before it must not make a complete directory.
        {"scdis, on the third airport file",
         {"--no-save"},
         3,
         "Scenery: Not Inmported.",
         "The disassembler failed on C:\\FS2002\\SCENEDB\\AFDFILES\\SCENERY\\AFD_Asia.bgl "
         "(exit status ",
         true},
        {"the traffic decompiler",
         {"--scenery=cache", "--no-save"},
         1,
         "Traffic: Import Failed",
         "Cannot find the files after decompilation. Import has failed.",
         true},
        {"the traffic compiler",
         {"--scenery=cache", "--traffic=files", "--compile"},
         1,
         "Generation: Generation complete. 2000 plans generated.",
         "The compilation failed, so the simulator's traffic was not changed.",
         false},
    };
    const FolderSnapshot simulator = Snapshot(sample.root());
    for (const auto& c : cases) {
        for (const Blow blow : {Blow::Kill, Blow::Crash, Blow::Hang}) {
            SCOPED_TRACE(std::string(c.tool) + ", " + BlowName(blow));
            sample.RestoreWork();
            const FolderSnapshot work = Snapshot(sample.work());
            TempDir temporary;
            std::vector<std::string> arguments = {"--seed=1", "--quiet"};
            arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());

            const StruckRun struck = RunCliStrikingTool(arguments, sample.work(), sample.prefix(),
                                                        temporary.path(), c.nth, blow);

            const std::string tool = struck.struckExecutable;
            EXPECT_TRUE(tool.starts_with((temporary / "velmora-run-").string()) &&
                        fs::path(tool).filename().string().starts_with("qor") &&
                        tool.ends_with(".exe"))
                << "struck: " << tool;
            if (blow == Blow::Hang) {
                EXPECT_TRUE(struck.waitedForStoppedTool);
            }
            EXPECT_EQ(struck.run.exitCode, 3) << struck.run.err;
            EXPECT_EQ(LastLine(struck.run.out), c.lastStageLine) << struck.run.out;
            const std::vector<std::string> boxes = ErrorBoxes(struck.run.err);
            EXPECT_TRUE(boxes.size() == 1 && boxes[0].starts_with(c.errorBox)) << struck.run.err;
            EXPECT_EQ(Differences(simulator, Snapshot(sample.root())), std::vector<std::string>{});
            if (c.workUnchanged) {
                EXPECT_EQ(Differences(work, Snapshot(sample.work())), std::vector<std::string>{});
            }
            EXPECT_TRUE(fs::is_empty(temporary.path()))
                << "the extracted tool and its run folder are removed";
        }
    }
}

namespace {

// The files of a folder that a user sees, without the hidden temporaries a
// killed run leaves (the next run removes them).
FolderSnapshot VisibleFiles(const fs::path& folder) {
    FolderSnapshot snapshot = Snapshot(folder);
    std::erase_if(snapshot, [](const auto& entry) {
        return fs::path(entry.first).filename().string().starts_with(".");
    });
    return snapshot;
}

}  // namespace

// A kill that no handler sees, of Velmora alone or of its process group,
// which the tool's own group is not in: the tool ends with it and changes
// nothing it would have changed.
TEST(CarriedTools, AToolEndsWithTheRunThatStartedItHoweverTheRunEnds) {
    if (!TracingWorks()) {
        GTEST_SKIP() << "this process may not follow the processes it starts (ptrace), so the "
                        "tools cannot be caught as they start";
    }
    const UsedSample sample;
    const struct {
        const char* tool;
        std::vector<std::string> arguments;
        fs::path folder;  // the one it would change
    } cases[] = {
        {"the traffic compiler",
         {"--scenery=cache", "--traffic=files", "--compile"},
         sample.root()},
        // Run after the earlier text files were set aside, to be taken back by
        // the next run: no new ones may appear.
        {"the traffic decompiler", {"--scenery=cache", "--no-save"}, sample.work()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool);
        sample.RestoreWork();
        TempDir temporary;
        std::vector<std::string> arguments = {"--seed=1", "--quiet"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const FolderSnapshot before = VisibleFiles(c.folder);

        const StruckRun struck = RunCliStrikingTool(arguments, sample.work(), sample.prefix(),
                                                    temporary.path(), 1, Blow::KillRun);

        ASSERT_GT(struck.struckProcess, 0);
        EXPECT_EQ(struck.run.exitCode, -1) << "velmora-cli was killed";
        // Left to itself the tool would finish its work in well under a second.
        const bool ended = EndsWithin(struck.struckProcess, std::chrono::seconds(20));
        EXPECT_TRUE(ended) << struck.struckExecutable << " runs on";
        if (!ended) {
            kill(struck.struckProcess, SIGKILL);
        }
        FolderSnapshot after = VisibleFiles(c.folder);
        for (const char* name : {"Aircraft.txt", "FlightPlans.txt", "Airports.txt"}) {
            if (auto aside = after.extract(std::string(name) + ".before-import")) {
                EXPECT_FALSE(after.count(name)) << name << " was written";
                after[name] = aside.mapped();
            }
        }
        // The copy of the traffic the compiler might replace is kept before
        // it starts; a run killed while it ran can put back no older one.
        const std::string previous = "Scenedb/Atc/PREVIOUS_TRAFFIC.BGL";
        if (!before.count(previous) && after.count(previous)) {
            EXPECT_TRUE(after[previous] == after["Scenedb/Atc/Scenery/TRAFFIC.BGL"]);
            after.erase(previous);
        }
        EXPECT_EQ(Differences(before, after), std::vector<std::string>{});
    }
}

namespace {

// Starts a program of build/bin in `work` with the simulator of `prefix`,
// its output discarded; the caller waits for it.
pid_t StartTool(const char* tool, const fs::path& work, const fs::path& prefix) {
    const std::string path = std::string(VELMORA_BIN_DIR) + "/" + tool;
    const pid_t child = fork();
    if (child == 0) {
        const int null = open("/dev/null", O_RDWR);
        if (null < 0 || dup2(null, 0) < 0 || dup2(null, 1) < 0 || dup2(null, 2) < 0 ||
            chdir(work.c_str()) != 0 || setenv("WINEPREFIX", prefix.c_str(), 1) != 0) {
            _exit(126);
        }
        execl(path.c_str(), path.c_str(), "/np", static_cast<char*>(nullptr));
        _exit(127);
    }
    return child;
}

int WaitFor(pid_t child) {
    int status = 0;
    return waitpid(child, &status, 0) == child ? status : -1;
}

// Tells when a file is created in a folder, or renamed away from it.
class FolderWatch {
  public:
    explicit FolderWatch(const fs::path& folder) : fd_(inotify_init1(IN_CLOEXEC)) {
        if (fd_ < 0 || inotify_add_watch(fd_, folder.c_str(), IN_CREATE | IN_MOVED_FROM) < 0) {
            throw std::runtime_error("cannot watch " + folder.string());
        }
    }
    ~FolderWatch() { close(fd_); }
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // Waits up to ten seconds for an event of `mask`; false without one.
    bool WaitFor(uint32_t mask) {
        for (int waited = 0; waited < 10000; waited += 10) {
            pollfd ready{fd_, POLLIN, 0};
            if (poll(&ready, 1, 10) <= 0) {
                continue;
            }
            alignas(inotify_event) char buffer[4096];
            const ssize_t length = read(fd_, buffer, sizeof buffer);
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->mask & mask) {
                    return true;
                }
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return false;
    }

  private:
    int fd_;
};

std::string ReversedLines(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t start = 0; start < text.size();) {
        const size_t end = std::min(text.find('\n', start), text.size() - 1) + 1;
        lines.push_back(text.substr(start, end - start));
        start = end;
    }
    std::string reversed;
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        reversed += *line;
    }
    return reversed;
}

using Clock = std::chrono::steady_clock;

long Microseconds(Clock::duration duration) {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::microseconds>(duration).count());
}

}  // namespace

TEST(TrafficCompiler, KilledAtAnyMomentLeavesTheOldOrTheWholeNewTrafficFile) {
    const SampleInstallation sample({"--plans", "100000"});
    const fs::path work = sample.work();
    ASSERT_EQ(RunProgram("tdecompiler", {"/np"}, work, sample.prefix()).exitCode, 0);
    const fs::path traffic =
        ResolveHostPath(sample.prefix(), "C:\\FS2002\\SCENEDB\\ATC\\SCENERY\\TRAFFIC.BGL");
    const std::string oldFile = ReadFile(traffic);
    // The new traffic: the same plans in the opposite order.
    const std::string newPlans = ReversedLines(ReadFile(work / "FlightPlans.txt"));
    WriteFile(work / "FlightPlans.txt", newPlans);

    // One whole run gives the new file, the span of a run and that of its
    // write: from its temporary file's creation to the rename over the old.
    Clock::duration run{};
    Clock::duration write{};
    {
        FolderWatch watch(traffic.parent_path());
        const Clock::time_point start = Clock::now();
        const pid_t compiler = StartTool("tcompiler", work, sample.prefix());
        ASSERT_TRUE(watch.WaitFor(IN_CREATE));
        const Clock::time_point created = Clock::now();
        ASSERT_TRUE(watch.WaitFor(IN_MOVED_FROM));
        write = Clock::now() - created;
        ASSERT_EQ(WaitFor(compiler), 0);
        run = Clock::now() - start;
    }
    const std::string newFile = ReadFile(traffic);
    ASSERT_NE(newFile, oldFile);

    // Kills at random moments: four spread over the whole run and a little
    // past it, each in its own quarter, and four likewise over the write.
    const unsigned seed = std::random_device()();
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> within(0.0, 1.0);
    for (int k = 0; k < 8; ++k) {
        const bool inWrite = k >= 4;
        const Clock::duration span = inWrite ? write : run;
        const auto delay = std::chrono::duration_cast<Clock::duration>(
            span * (1.1 * ((k % 4) + within(random)) / 4));
        SCOPED_TRACE(::testing::Message()
                     << "seed " << seed << ": killed " << Microseconds(delay) << " us after "
                     << (inWrite ? "the temporary file appeared, of a write of "
                                 : "the start, of a run of ")
                     << Microseconds(span) << " us");
        WriteFile(traffic, oldFile);
        FolderWatch watch(traffic.parent_path());
        const pid_t compiler = StartTool("tcompiler", work, sample.prefix());
        ASSERT_GT(compiler, 0);
        if (inWrite) {
            EXPECT_TRUE(watch.WaitFor(IN_CREATE));
        }
        std::this_thread::sleep_for(delay);
        kill(compiler, SIGKILL);
        WaitFor(compiler);
        const std::string now = ReadFile(traffic);
        EXPECT_TRUE(now == oldFile || now == newFile)
            << "a traffic file of " << now.size() << " bytes, neither the old one ("
            << oldFile.size() << ") nor the new one (" << newFile.size() << ")";
    }

    // The next run removes what the killed ones left beside the file, and
    // what it writes reads back as the new plans.
    ASSERT_EQ(RunProgram("tcompiler", {"/np"}, work, sample.prefix()).exitCode, 0);
    EXPECT_EQ(ReadFile(traffic), newFile);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(traffic.parent_path())) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{traffic.filename().string()});
    TempDir again;
    ASSERT_EQ(RunProgram("tdecompiler", {"/np"}, again.path(), sample.prefix()).exitCode, 0);
    EXPECT_TRUE(ReadFile(again / "FlightPlans.txt") == newPlans) << "the plans differ";
}

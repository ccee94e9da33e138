// The simulator's traffic file and its copies, as runs that are killed at
// any step, or that run at once from two working folders on one simulator,
// leave them: the previous copy is always the traffic file that the last
// compile replaced, and a run that finds another writing is refused and
// changes nothing.

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "simulator/simulator_files_lock.h"
#include "simulator/working_folder_lock.h"
#include "tests/faults/fault_support.h"
#include "tests/support/programs.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;
using namespace fault_testing;
using testing_support::ProgramRun;
using testing_support::ReadFile;
using testing_support::RunProgram;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

const std::vector<std::string> kCompile = {"--scenery=cache", "--traffic=files", "--compile",
                                           "--quiet", "--method=Randomly"};

class SimulatorFiles : public ::testing::Test {
  protected:
    fs::path Atc() const { return sample_.root() / "Scenedb" / "Atc"; }
    fs::path Traffic() const { return Atc() / "Scenery" / "TRAFFIC.BGL"; }
    fs::path Previous() const { return Atc() / "PREVIOUS_TRAFFIC.BGL"; }

    // velmora-cli run in `work` under strace, which sends SIGKILL as `inject`
    // says; strace ends only once every process of the run has ended, a
    // compiler that outlived it included.
    ProgramRun CliKilledAt(const std::string& inject, const std::vector<std::string>& arguments) {
        return RunCliTraced({"-e", "inject=" + inject + ":signal=KILL"}, arguments, sample_.work(),
                            sample_.prefix());
    }

    UsedSample sample_;
};

}  // namespace

// The copy of the traffic a compile may replace is in place under its name
// before the compiler starts: a kill of the run at any of its renames, or
// while it waits for a compiler that then goes on alone, never leaves an
// older copy behind a replaced traffic file.
TEST_F(SimulatorFiles, AKilledCompileKeepsTheTrafficFileItReplaced) {
    if (!InjectionWorks()) {
        GTEST_SKIP() << "no strace, or this process may not trace the ones it starts";
    }
    const std::string traffic = ReadFile(Traffic());
    const std::string older = "the traffic before an earlier compile";
    const char* injections[] = {"rename:when=1", "rename:when=2", "rename:when=3", "rename:when=4",
                                "wait4:when=1"};
    // Whether the compiler, ended with the run, got as far as replacing the
    // traffic is a race; that the copy was in place before it started is not.
    bool keptOnce = false;
    for (const char* inject : injections) {
        SCOPED_TRACE(inject);
        sample_.RestoreWork();
        WriteFile(Traffic(), traffic);
        WriteFile(Previous(), older);

        const ProgramRun run = CliKilledAt(inject, [&] {
            std::vector<std::string> arguments = kCompile;
            arguments.push_back("--seed=2");
            return arguments;
        }());

        const std::string now = ReadFile(Traffic());
        const std::string previous = ReadFile(Previous());
        keptOnce = keptOnce || previous == traffic;
        if (now != traffic) {
            EXPECT_TRUE(previous == traffic)
                << "the traffic was replaced, and the previous copy is "
                << (previous == older ? "the older one" : "neither the replaced nor the older one");
        } else {
            EXPECT_TRUE(previous == traffic || previous == older)
                << "a previous copy of " << previous.size() << " bytes";
        }
    }
    EXPECT_TRUE(keptOnce) << "no run got as far as keeping the previous copy";
}

// A restore killed at any of its renames (the decompiler's check of the
// copy included) leaves the traffic file it would replace under one of the
// names, and the copy it would put back under the other or as the backup.
TEST_F(SimulatorFiles, AKilledRestoreLosesNeitherTheCopyNorTheTraffic) {
    if (!InjectionWorks()) {
        GTEST_SKIP() << "no strace, or this process may not trace the ones it starts";
    }
    const std::string original = ReadFile(Atc() / "BACKUP_TRAFFIC.BGL");
    ASSERT_EQ(sample_
                  .Cli({"--scenery=cache", "--traffic=files", "--compile", "--quiet",
                        "--method=Randomly", "--seed=3"})
                  .exitCode,
              0);
    const std::string compiled = ReadFile(Traffic());
    ASSERT_TRUE(compiled != original);
    // Where the file system cannot exchange two names in one step, the two
    // files would be written one after the other.
    for (const bool exchange : {true, false}) {
        for (const char* restore : {"--restore=original", "--restore=previous"}) {
            for (int n = 1; n <= 6; ++n) {
                SCOPED_TRACE(std::string(restore) + ", killed at rename " + std::to_string(n) +
                             (exchange ? "" : ", no exchange of names"));
                WriteFile(Traffic(), compiled);
                WriteFile(Previous(), original);

                std::vector<std::string> options = {
                    "-e", "inject=rename,renameat:signal=KILL:when=" + std::to_string(n)};
                if (exchange) {
                    options[1] =
                        "inject=rename,renameat,renameat2:signal=KILL:when=" + std::to_string(n);
                } else {
                    options.insert(options.end(), {"-e", "inject=renameat2:error=EINVAL"});
                }
                RunCliTraced(options, {restore}, sample_.work(), sample_.prefix());

                const std::set<std::string> kept = {ReadFile(Traffic()), ReadFile(Previous())};
                EXPECT_EQ(kept.count(compiled), 1u) << "the traffic it would replace is gone";
                // The original's copy is the backup, which no restore touches.
                EXPECT_TRUE(ReadFile(Atc() / "BACKUP_TRAFFIC.BGL") == original);
                if (std::string(restore) == "--restore=previous") {
                    EXPECT_EQ(kept.count(original), 1u) << "the copy it would put back is gone";
                }
            }
        }
    }
}

namespace {

// The traffic file and its previous copy, as the runs of one pair leave them.
using TrafficState = std::pair<std::string, std::string>;

// Every state that the runs which succeeded can leave, one after the other
// in either order: a compile keeps the traffic as the previous copy and puts
// its own in place; a restore of the previous traffic swaps the two.
std::set<TrafficState> StatesAfter(const TrafficState& start,
                                   const std::vector<std::string>& compiled) {
    auto apply = [](TrafficState state, const std::string& step) {
        if (step.empty()) {
            std::swap(state.first, state.second);
        } else {
            state = {step, state.first};
        }
        return state;
    };
    std::set<TrafficState> states;
    if (compiled.empty()) {
        states.insert(start);
    } else if (compiled.size() == 1) {
        states.insert(apply(start, compiled[0]));
    } else {
        states.insert(apply(apply(start, compiled[0]), compiled[1]));
        states.insert(apply(apply(start, compiled[1]), compiled[0]));
    }
    return states;
}

}  // namespace

// Two working folders on one simulator, run at once: each compile or restore
// either runs whole, as if alone, or is refused naming the other run and
// changes nothing; the previous copy is always the file the last compile
// replaced.
TEST_F(SimulatorFiles, TwoWorkingFoldersNeverCrossOnOneSimulator) {
    TempDir second;
    const fs::path other = second / "work";
    fs::copy(sample_.work(), other, fs::copy_options::recursive);
    const fs::path saved = second / "saved";
    fs::copy(other, saved, fs::copy_options::recursive);
    auto cliIn = [this](const fs::path& work, const std::vector<std::string>& arguments) {
        return RunProgram("velmora-cli", arguments, work, sample_.prefix());
    };
    auto compileIn = [&](const fs::path& work, const char* seed) {
        std::vector<std::string> arguments = kCompile;
        arguments.push_back(seed);
        return cliIn(work, arguments);
    };
    auto resetWork = [&] {
        sample_.RestoreWork();
        fs::remove_all(other);
        fs::copy(saved, other, fs::copy_options::recursive);
    };

    // What each folder's compile puts in place when it runs alone.
    const std::string original = ReadFile(Traffic());
    resetWork();
    ASSERT_EQ(compileIn(sample_.work(), "--seed=11").exitCode, 0);
    const std::string first = ReadFile(Traffic());
    ASSERT_EQ(compileIn(other, "--seed=12").exitCode, 0);
    const std::string secondCompile = ReadFile(Traffic());
    ASSERT_TRUE(first != original && secondCompile != original && first != secondCompile);

    // While another run holds the simulator's lock, a compile, a restore and
    // airlines.cfg's rewrite are refused.
    {
        int held = -1;
        std::string reason;
        ASSERT_EQ(TakeLockFile(sample_.prefix(), kSimulatorLockName, held, reason),
                  LockResult::Held);
        // The run holding it works in a folder of its own, which the refusal
        // names.
        const testing_support::TempDir holderWork;
        int holderFolder = -1;
        ASSERT_EQ(TakeLockFile(holderWork.path(), kWorkingFolderLockName, holderFolder, reason),
                  LockResult::Held);
        const FolderSnapshot before = Snapshot(sample_.root());
        const std::vector<std::string> refused[] = {
            {"--scenery=cache", "--traffic=files", "--compile", "--quiet"},
            {"--restore=previous"},
            {"--restore=original"},
            {"--write-airlines", "--no-save", "--quiet"}};
        for (const std::vector<std::string>& arguments : refused) {
            SCOPED_TRACE(arguments[0]);
            resetWork();
            const FolderSnapshot work = Snapshot(other);
            const ProgramRun run = cliIn(other, arguments);
            EXPECT_EQ(run.exitCode, 3) << run.err;
            EXPECT_NE(run.err.find("Velmora: error: Another Velmora run is writing the "
                                   "simulator's "),
                      std::string::npos)
                << run.err;
            EXPECT_NE(run.err.find("(process " + std::to_string(getpid()) + ", working folder " +
                                   holderWork.path().string() + ")"),
                      std::string::npos)
                << run.err;
            EXPECT_EQ(Differences(before, Snapshot(sample_.root())), std::vector<std::string>{});
            EXPECT_EQ(Differences(WithoutReport(work), WithoutReport(Snapshot(other))),
                      std::vector<std::string>{});
        }
        close(held);
        close(holderFolder);
    }

    // Pairs at once: two compiles, and a compile beside a restore of the
    // previous traffic.
    int refusals = 0;
    for (int pair = 0; pair < 12; ++pair) {
        const bool restore = pair % 2 == 1;
        SCOPED_TRACE(::testing::Message() << "pair " << pair << (restore ? ", restore" : ""));
        resetWork();
        WriteFile(Traffic(), original);
        WriteFile(Previous(), secondCompile);
        ProgramRun runs[2];
        std::thread beside([&] {
            runs[1] =
                restore ? cliIn(other, {"--restore=previous"}) : compileIn(other, "--seed=12");
        });
        runs[0] = compileIn(sample_.work(), "--seed=11");
        beside.join();

        std::vector<std::string> done;
        for (int i = 0; i < 2; ++i) {
            if (runs[i].exitCode == 0) {
                done.push_back(i == 0 ? first : (restore ? std::string() : secondCompile));
                continue;
            }
            ++refusals;
            EXPECT_EQ(runs[i].exitCode, 3) << runs[i].err;
            EXPECT_NE(runs[i].err.find("Another Velmora run is writing the simulator's traffic"),
                      std::string::npos)
                << runs[i].err;
        }
        EXPECT_FALSE(done.empty()) << "both runs were refused";
        const std::set<TrafficState> possible = StatesAfter({original, secondCompile}, done);
        EXPECT_EQ(possible.count({ReadFile(Traffic()), ReadFile(Previous())}), 1u)
            << "the traffic and its previous copy are no state that the runs could leave one "
               "after the other";
    }
    RecordProperty("refused", refusals);
}

// The read-only attribute (no write permission for the owner, as Wine maps
// it) keeps the traffic file and airlines.cfg as they are, for the superuser
// too: the run that would replace one fails and changes nothing.
TEST_F(SimulatorFiles, AReadOnlyTrafficFileOrAirlineListStaysAsItIs) {
    const fs::path airlines = sample_.root() / "Aircraft" / "airlines.cfg";
    WriteFile(Previous(), ReadFile(Atc() / "BACKUP_TRAFFIC.BGL"));
    const struct {
        std::vector<std::string> arguments;
        fs::path file;
        std::string refusal;
    } cases[] = {
        {kCompile, Traffic(), "is read-only, so it was not replaced."},
        {{"--restore=original"}, Traffic(), "is read-only, so it was not replaced."},
        {{"--restore=previous"}, Traffic(), "is read-only, so it was not replaced."},
        {{"--write-airlines", "--no-save", "--quiet"},
         airlines,
         "Could not open airlines.cfg for writing. The file might be read-only."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments[0]);
        sample_.RestoreWork();
        if (!fs::exists(c.file)) {
            WriteFile(c.file, "an airline list of the user's\r\n");
        }
        fs::permissions(c.file, fs::perms(0444));
        const FolderSnapshot before = Snapshot(sample_.root());

        const ProgramRun run = sample_.Cli(c.arguments);

        EXPECT_EQ(run.exitCode, 3) << run.err;
        EXPECT_NE(run.err.find(c.refusal), std::string::npos) << run.err;
        EXPECT_EQ(Differences(before, Snapshot(sample_.root())), std::vector<std::string>{});
        fs::permissions(c.file, fs::perms(0644));
    }
}

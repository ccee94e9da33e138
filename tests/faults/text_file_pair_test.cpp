// Aircraft.txt and FlightPlans.txt go together. A real run of velmora-cli is
// killed, or has one system call fail, at each step of a save and of an
// import (strace's fault injection, the n-th call of a kind), then run
// again: the pair is always the whole earlier one or the whole new one, and
// nothing of the change is left behind. The report likewise is always a
// complete one.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "tests/faults/fault_support.h"

namespace fs = std::filesystem;
using namespace fault_testing;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

struct TextFiles {
    std::string aircraft;
    std::string plans;
    std::string airports;
    bool operator==(const TextFiles&) const = default;
};

void PrintTo(const TextFiles& files, std::ostream* out) {
    *out << "Aircraft.txt of " << files.aircraft.size() << " bytes, FlightPlans.txt of "
         << files.plans.size() << ", Airports.txt of " << files.airports.size();
}

TextFiles Read(const fs::path& work) {
    const auto read = [&](const char* name) {
        return fs::exists(work / name) ? ReadFile(work / name) : "(none)";
    };
    return {read("Aircraft.txt"), read("FlightPlans.txt"), read("Airports.txt")};
}

void Write(const fs::path& work, const TextFiles& files) {
    WriteFile(work / "Aircraft.txt", files.aircraft);
    WriteFile(work / "FlightPlans.txt", files.plans);
    WriteFile(work / "Airports.txt", files.airports);
}

// The calls whose n-th one is struck: each step of a save or an import is
// one of them.
const char* const kSteps[] = {"rename", "link", "unlink", "fsync"};

const std::vector<std::string> kSave = {"--seed=2", "--quiet", "--scenery=cache",
                                        "--traffic=files"};
const std::vector<std::string> kImport = {"--seed=2", "--quiet", "--scenery=cache", "--no-save"};
// Reads the pair, after putting right what an earlier run left.
const std::vector<std::string> kLoad = {"--quiet", "--scenery=cache", "--traffic=files",
                                        "--no-save"};

// Hidden names in the working folder: temporary files, the record of a
// change of the pair, the files it keeps meanwhile.
std::vector<std::string> Leftovers(const fs::path& work) {
    std::vector<std::string> hidden;
    for (const auto& entry : fs::directory_iterator(work)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(".") || name.ends_with(".before-import")) {
            hidden.push_back(name);
        }
    }
    return hidden;
}

class TextFilePair : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!InjectionWorks()) {
            GTEST_SKIP() << "no strace, or no tracing of the processes this test starts";
        }
        // The decompiler's pair, which an import gives, and the generated
        // one, which a save gives.
        decompiled_ = Read(sample_.work());
        ASSERT_EQ(sample_.Cli(kSave).exitCode, 0);
        generated_ = Read(sample_.work());
        ASSERT_NE(decompiled_.plans, generated_.plans);
        ASSERT_NE(decompiled_.aircraft, generated_.aircraft);
    }

    // The working folder as after the first run, holding `pair`.
    void Start(const TextFiles& pair) const {
        sample_.RestoreWork();
        Write(sample_.work(), pair);
    }

    ProgramRun Struck(const std::string& injection, const std::vector<std::string>& arguments,
                      const std::string& log = "/dev/null") const {
        return RunCliTraced({"-o", log, "-e", injection}, arguments, sample_.work(),
                            sample_.prefix());
    }

    // How many calls of `step` a complete run makes, its tools included.
    int Calls(const std::string& step, const std::vector<std::string>& arguments) const {
        TempDir logs;
        const fs::path log = logs / "calls";
        Struck("trace=" + step, arguments, log.string());
        const std::string calls = ReadFile(log);
        const std::regex call("(^|\\s)" + step + "\\(");
        return static_cast<int>(
            std::distance(std::sregex_iterator(calls.begin(), calls.end(), call), {}));
    }

    // Kills the run at every call of every step, then loads the pair: it
    // is `before` or `after`, whole, and nothing is left of the change.
    // Returns the pairs seen.
    std::vector<TextFiles> KillAtEveryStep(const TextFiles& before, const TextFiles& after,
                                           const std::vector<std::string>& arguments) const {
        std::vector<TextFiles> seen;
        for (const char* step : kSteps) {
            Start(before);
            const int calls = Calls(step, arguments);
            for (int n = 1; n <= calls; ++n) {
                SCOPED_TRACE(std::string(step) + " " + std::to_string(n));
                Start(before);
                Struck("inject=" + std::string(step) + ":signal=KILL:when=" + std::to_string(n),
                       arguments);
                const ProgramRun load = sample_.Cli(kLoad);
                EXPECT_EQ(load.exitCode, 0) << load.err;
                const TextFiles pair = Read(sample_.work());
                EXPECT_TRUE(pair == before || pair == after)
                    << "a mixed pair: Aircraft.txt is "
                    << (pair.aircraft == before.aircraft  ? "the earlier"
                        : pair.aircraft == after.aircraft ? "the new"
                                                          : "another")
                    << " one, FlightPlans.txt "
                    << (pair.plans == before.plans  ? "the earlier"
                        : pair.plans == after.plans ? "the new"
                                                    : "another");
                EXPECT_EQ(Leftovers(sample_.work()), std::vector<std::string>{});
                seen.push_back(pair);
            }
        }
        return seen;
    }

    UsedSample sample_;
    TextFiles decompiled_;
    TextFiles generated_;
};

bool Holds(const std::vector<TextFiles>& seen, const TextFiles& pair) {
    return std::find(seen.begin(), seen.end(), pair) != seen.end();
}

}  // namespace

TEST_F(TextFilePair, AKillAtAnyStepOfASaveLeavesTheWholeEarlierOrTheWholeNewPair) {
    const std::vector<TextFiles> seen = KillAtEveryStep(decompiled_, generated_, kSave);
    // The kills did cut the save, before and after the pair changed.
    EXPECT_TRUE(Holds(seen, decompiled_));
    EXPECT_TRUE(Holds(seen, generated_));
}

TEST_F(TextFilePair, AKillAtAnyStepOfAnImportLeavesTheWholeEarlierOrTheWholeNewPair) {
    const std::vector<TextFiles> seen = KillAtEveryStep(generated_, decompiled_, kImport);
    EXPECT_TRUE(Holds(seen, generated_));
    EXPECT_TRUE(Holds(seen, decompiled_));
}

// A step of a save that fails (EIO) fails the save with its reason and leaves
// the earlier pair, or, where the step was one the pair does not hang on (a
// folder's flush, removing what is left after), the save is complete.
TEST_F(TextFilePair, AFailedStepOfASaveLeavesTheEarlierPairAndSaysWhy) {
    const TextFiles& earlier = decompiled_;
    bool secondRenameFailed = false;
    for (const char* step : kSteps) {
        Start(earlier);
        const int calls = Calls(step, kSave);
        for (int n = 1; n <= calls; ++n) {
            SCOPED_TRACE(std::string(step) + " " + std::to_string(n));
            Start(earlier);
            const ProgramRun run = Struck(
                "inject=" + std::string(step) + ":error=EIO:when=" + std::to_string(n), kSave);
            const TextFiles pair = Read(sample_.work());
            const std::vector<std::string> boxes = ErrorBoxes(run.err);
            if (run.exitCode == 0) {
                EXPECT_EQ(pair, generated_);
                EXPECT_EQ(boxes, std::vector<std::string>{});
                continue;
            }
            EXPECT_EQ(pair, earlier);
            ASSERT_EQ(boxes.size(), 1u) << run.err;
            if (boxes[0].starts_with("Cannot aircraft.txt: ") ||
                boxes[0].starts_with("Cannot find flightplans.txt: ")) {
                EXPECT_NE(boxes[0].find("Input/output error"), std::string::npos) << boxes[0];
            }
            if (boxes[0].starts_with("Cannot find flightplans.txt: cannot rename")) {
                secondRenameFailed = true;
                EXPECT_EQ(run.exitCode, 1);
            }
            EXPECT_EQ(Leftovers(sample_.work()), std::vector<std::string>{});
        }
    }
    EXPECT_TRUE(secondRenameFailed);
}

// A file system without hard links (vfat, many FUSE mounts) keeps the
// earlier files by copies, which must take their names without a link too.
TEST_F(TextFilePair, ASaveWhereNoFileCanBeLinkedKeepsTheEarlierFilesByCopies) {
    Start(decompiled_);
    const ProgramRun run = Struck("inject=link,linkat:error=EPERM", kSave);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Read(sample_.work()), generated_);
    EXPECT_EQ(Leftovers(sample_.work()), std::vector<std::string>{});
}

TEST_F(TextFilePair, AKillOrAFullDiskDuringTheGenerationLeavesTheLastCompleteReport) {
    const std::vector<std::string> generate = {"--seed=2", "--quiet", "--scenery=cache",
                                               "--traffic=files", "--no-save"};
    const std::string earlier = "The report of an earlier run.\r\n";
    Start(decompiled_);
    ASSERT_EQ(sample_.Cli(generate).exitCode, 0);
    const std::string complete = ReadFile(sample_.work() / "report.txt");
    ASSERT_GT(complete.size(), 65536u);

    // Every write (the report's among them), every flush to the disk, every
    // rename.
    std::vector<std::string> injections;
    for (const char* step : {"write", "fsync", "rename"}) {
        Start(decompiled_);
        for (int n = 1, calls = Calls(step, generate); n <= calls; ++n) {
            injections.push_back(std::string(step) + ":signal=KILL:when=" + std::to_string(n));
        }
    }
    bool killedBeforeTheEnd = false;
    for (const std::string& injection : injections) {
        SCOPED_TRACE(injection);
        Start(decompiled_);
        WriteFile(sample_.work() / "report.txt", earlier);
        Struck("inject=" + injection, generate);
        const std::string report = ReadFile(sample_.work() / "report.txt");
        EXPECT_TRUE(report == earlier || report == complete) << report.size() << " bytes";
        killedBeforeTheEnd = killedBeforeTheEnd || report == earlier;
    }
    EXPECT_TRUE(killedBeforeTheEnd);

    if (!PrivateMountsWork()) {
        std::cout << "not tried: a full disk, as private mounts need root\n";
        return;
    }
    Start(decompiled_);
    WriteFile(sample_.work() / "report.txt", earlier);
    TempDir after;
    const ProgramRun run = RunCliConstrained(Constraint::Full, sample_.work(), 8192, after.path(),
                                             sample_.work(), sample_.prefix(), generate);
    EXPECT_EQ(run.exitCode, 3) << run.err;
    EXPECT_EQ(ErrorBoxes(run.err),
              std::vector<std::string>{"Cannot write report.txt, so the generation was stopped "
                                       "and nothing was generated."});
    EXPECT_TRUE(ReadFile(after / "report.txt") == earlier)
        << ReadFile(after / "report.txt").size() << " bytes";
}

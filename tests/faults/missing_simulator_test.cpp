// A prefix whose registry names no simulator: every stage that needs the
// simulator's root refuses in its own window with the lookup's message and
// hands back that a required folder is missing, so that the desktop program
// goes on and the batch program ends with status 1 where it always did.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "aircraft/aircraft_import.h"
#include "airports/afd_import.h"
#include "generation/save_and_compile.h"
#include "tests/aircraft/recording_aircraft_window.h"
#include "tests/airports/recording_scenery_window.h"
#include "tests/faults/fault_support.h"
#include "tests/generation/generation_fixture.h"
#include "tests/traffic/recording_traffic_window.h"
#include "traffic/traffic_import.h"
#include "traffic/traffic_restore.h"

namespace fs = std::filesystem;
using namespace fault_testing;
using testing_support::RecordedMessage;

namespace {

// Compared for equality with the whole text of a box, so a stage that added a path or its own name
// to the message would fail. The batch program's line below has the same words and then adds where
// it looked.
constexpr const char* kNoRoot = "Cannot find FS2002 root folder (2)";

// What a stage handed back: whether it said "missing", and its boxes.
struct Refusal {
    bool missing = false;
    std::vector<RecordedMessage> messages;
};

// The recording windows are of several types; a messages member is what this needs of one. The
// messages are copied out, because each window is a local of its stage's lambda and is gone once
// the lambda returns.
template <typename Window>
Refusal RefusalOf(bool missing, const Window& window) {
    return {missing, window.messages};
}

}  // namespace

TEST(MissingSimulator, EveryStageThatNeedsTheRootRefusesInItsWindow) {
    UsedSample sample({"--plans", "10"});
    testing_support::UsingSample using_(sample.sample());
    // Moved aside before both snapshots are taken, so the rename cannot count as a change made by
    // a stage. The simulator's folder stays on disk; what is gone is the registry file that leads
    // to it.
    fs::rename(sample.prefix() / "system.reg", sample.prefix() / "system.reg.away");
    const FolderSnapshot work = Snapshot(sample.work());
    const WorkingFolder folder = sample.sample().workingFolder();
    const FolderSnapshot root = Snapshot(sample.root());

    std::vector<AircraftModel> models;
    CategoryTable categories;
    AirportDirectory directory;
    std::map<std::string, TrafficAircraft> trafficAircraft;
    std::vector<FlightPlan> flightPlans;
    const struct {
        const char* stage;
        std::function<Refusal()> run;
    } stages[] = {
        {"aircraft import",
         [&] {
             testing_support::RecordingAircraftWindow window;
             // The stage runs while the arguments are evaluated, and the window goes in by
             // reference, so its messages are read only after the stage has added its box.
             return RefusalOf(
                 ImportAircraft(models, categories, sample.sample().workingFolder(), window)
                     .missing(),
                 window);
         }},
        {"scenery import",
         [&] {
             testing_support::RecordingScenerySink window;
             return RefusalOf(
                 ImportAfd(directory, sample.sample().workingFolder(), window).missing(), window);
         }},
        {"traffic import",
         [&] {
             testing_support::RecordingTrafficWindow window;
             return RefusalOf(
                 ImportTraffic(window, folder, trafficAircraft, flightPlans).missing(), window);
         }},
        {"check before a compile",
         [&] {
             generation_testing::RecordingGenSink window;
             return RefusalOf(ReadyToCompile(folder, window).missing(), window);
         }},
        {"compile",
         [&] {
             generation_testing::RecordingGenSink window;
             return RefusalOf(CompileTraffic(Console::Hidden, folder, window).missing(), window);
         }},
        {"restore",
         [&] {
             testing_support::RecordingTrafficWindow window;
             // A restore answers with an outcome, not with a result that has missing(), so the
             // comparison turns it into the same bool.
             return RefusalOf(RestoreTraffic(TrafficCopy::Original, folder, window) ==
                                  RestoreOutcome::NoSimulator,
                              window);
         }},
    };
    for (const auto& s : stages) {
        SCOPED_TRACE(s.stage);
        const Refusal refusal = s.run();
        EXPECT_TRUE(refusal.missing);
        // An ASSERT, since the next lines read messages[0], which does not exist if the stage
        // stayed silent. It also ends the test, so the stages after the failing one do not run.
        ASSERT_EQ(refusal.messages.size(), 1u);
        EXPECT_EQ(refusal.messages[0].text, kNoRoot);
        EXPECT_EQ(refusal.messages[0].icon, MessageIcon::Error);
    }
    // Compared once after all six stages, so a difference here does not tell which stage made it.
    EXPECT_EQ(Differences(work, Snapshot(sample.work())), std::vector<std::string>());
    EXPECT_EQ(Differences(root, Snapshot(sample.root())), std::vector<std::string>());
}

// The batch program stops there, with the status and the one line of
// standard error it always had, and no stage line.
TEST(MissingSimulator, TheBatchProgramEndsWithStatusOne) {
    UsedSample sample({"--plans", "10"});
    fs::rename(sample.prefix() / "system.reg", sample.prefix() / "system.reg.away");
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{}, {"--restore=original"}}) {
        SCOPED_TRACE(arguments.empty() ? "a run" : arguments[0]);
        const ProgramRun run = sample.Cli(arguments);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, "");
        // Compared with the whole of standard error, so one more warning would fail. The doubled
        // backslashes expect a visible backslash and n; the only real newline is the last
        // character.
        EXPECT_EQ(run.err,
                  "Velmora: error: Cannot find FS2002 root folder (2)\\n\\nLooked for in the Wine "
                  "prefix " +
                      sample.prefix().string() + ". Name another with --prefix DIR.\n");
    }
}

// A simulator folder that is gone, empty, or shadowed by a second entry whose
// name differs only in letter case must never empty what the user has: the
// stage that meets it fails naming the folders, the batch program ends with
// a failure status, and the cache, airlines.cfg, the text files and the
// traffic are byte for byte what they were.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/faults/fault_support.h"
#include "tests/support/programs.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;
using namespace fault_testing;
using testing_support::ReadFile;
using testing_support::RunProgram;
using testing_support::WriteFile;

namespace {

// The one test here runs all its cases on the same sample, so each case has to put the simulator
// back before the next begins.
class ShadowedFolders : public ::testing::Test {
  protected:
    UsedSample sample_;

    fs::path afdFolder() const { return sample_.root() / "Scenedb" / "AFDFiles" / "scenery"; }
    // A model of the sample, one that flies plans.
    fs::path model() const { return sample_.aircraftFolder() / "AI_B744"; }
    // Holds what one case takes away. Every undo that uses it leaves the name free again for the
    // next case that moves something here.
    fs::path away() const { return sample_.prefix() / "away"; }

    // Renames the direct entries of one folder into another, subfolders going along whole, and
    // leaves the emptied folder itself in place. airlines.cfg stays behind, so an aircraft folder
    // can lose its models and keep its list. The target may exist already, which lets an undo call
    // this with the two folders swapped.
    void MoveEntries(const fs::path& from, const fs::path& to) const {
        fs::create_directories(to);
        for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
            if (entry.path().filename() != "airlines.cfg") {
                fs::rename(entry.path(), to / entry.path().filename());
            }
        }
    }
};

}  // namespace

TEST_F(ShadowedFolders, AStageOnAMissingOrShadowedFolderFailsAndChangesNothing) {
    // The cases below copy this model or add a file to it, and they claim that airlines.cfg is
    // kept, which would prove little if the list were empty from the start.
    ASSERT_TRUE(fs::is_directory(model())) << model();
    ASSERT_NE(ReadFile(sample_.aircraftFolder() / "airlines.cfg"), "");
    const fs::path root = sample_.root();
    const struct {
        const char* what;
        std::function<void()> make;
        std::function<void()> undo;
        std::vector<std::string> arguments;
        // Has to match the program's output letter for letter, "Inmported" included. An empty
        // string accepts whatever the last line is, as the restore case needs.
        std::string lastStageLine;  // its start
        // Each of these must occur in the one error box. Two folders joined by "and" are a single
        // string, so their order counts: SCENEDB comes before Scenedb, but aircraft.cfg before
        // AIRCRAFT.CFG in the last case.
        std::vector<std::string> boxNames;
    } cases[] = {
        {"an empty fs2002 beside the simulator's FS2002",
         [&] { fs::create_directory(root.parent_path() / "fs2002"); },
         [&] { fs::remove(root.parent_path() / "fs2002"); },
         {"--write-airlines"},
         "Aircraft: Import failed.",
         {root.string() + " and " + (root.parent_path() / "fs2002").string()}},
        {"the airport directory folder gone",
         [&] { fs::rename(afdFolder(), away()); },
         [&] { fs::rename(away(), afdFolder()); },
         {},
         "Scenery: Not Inmported.",
         {"The airport directory folder C:\\FS2002\\SCENEDB\\AFDFILES\\SCENERY is missing"}},
        {"an airport directory folder without files, beside a cache of airports",
         [&] { MoveEntries(afdFolder(), away()); },
         [&] {
             // The entries go back first, because fs::remove deletes a folder only when it is
             // empty and throws otherwise.
             MoveEntries(away(), afdFolder());
             fs::remove(away());
         },
         {},
         "Scenery: Not Inmported.",
         {"No airport was found in C:\\FS2002\\SCENEDB\\AFDFILES\\SCENERY", "sccache.txt"}},
        {"an empty SCENEDB beside Scenedb",
         [&] { fs::create_directory(root / "SCENEDB"); },
         [&] { fs::remove(root / "SCENEDB"); },
         {},
         "Scenery: Not Inmported.",
         {(root / "SCENEDB").string() + " and " + (root / "Scenedb").string()}},
        {"an empty SCENEDB beside Scenedb, compiling from the cache",
         [&] { fs::create_directory(root / "SCENEDB"); },
         [&] { fs::remove(root / "SCENEDB"); },
         {"--scenery=cache", "--compile"},
         "Traffic: ",
         {(root / "SCENEDB").string() + " and " + (root / "Scenedb").string()}},
        {"an empty SCENEDB beside Scenedb, compiling the text files",
         [&] { fs::create_directory(root / "SCENEDB"); },
         [&] { fs::remove(root / "SCENEDB"); },
         {"--scenery=cache", "--traffic=files", "--compile"},
         "Generation: ",
         {(root / "SCENEDB").string() + " and " + (root / "Scenedb").string()}},
        {"an empty SCENEDB beside Scenedb, restoring the original traffic",
         [&] { fs::create_directory(root / "SCENEDB"); },
         [&] { fs::remove(root / "SCENEDB"); },
         {"--restore=original"},
         "",
         {(root / "SCENEDB").string() + " and " + (root / "Scenedb").string()}},
        {"an AIRCRAFT folder with one model beside Aircraft",
         [&] {
             // Without the recursive option fs::copy takes the model's own files and not its
             // subfolders. That is enough to make the second folder more than an empty shadow.
             fs::create_directory(root / "AIRCRAFT");
             fs::copy(model(), root / "AIRCRAFT" / model().filename());
         },
         [&] { fs::remove_all(root / "AIRCRAFT"); },
         {"--write-airlines", "--compile"},
         "Aircraft: Import failed.",
         {(root / "AIRCRAFT").string() + " and " + sample_.aircraftFolder().string()}},
        {"the aircraft folder gone",
         [&] { fs::rename(sample_.aircraftFolder(), away()); },
         [&] { fs::rename(away(), sample_.aircraftFolder()); },
         {"--write-airlines"},
         "Aircraft: Import failed.",
         {"The aircraft folder C:\\FS2002\\AIRCRAFT is missing"}},
        {"an aircraft folder without models, beside airlines.cfg",
         [&] { MoveEntries(sample_.aircraftFolder(), away()); },
         [&] {
             MoveEntries(away(), sample_.aircraftFolder());
             fs::remove(away());
         },
         {"--write-airlines"},
         "Aircraft: Import succeeded. 0 airlines, 0 models, 0 variations.",
         {"found no airline callsign", (sample_.aircraftFolder() / "airlines.cfg").string()}},
        {"two airlines.cfg that differ in case",
         [&] { WriteFile(sample_.aircraftFolder() / "AIRLINES.CFG", "SPEEDBIRD\r\n"); },
         [&] { fs::remove(sample_.aircraftFolder() / "AIRLINES.CFG"); },
         {"--write-airlines"},
         "Aircraft: Import succeeded.",
         {(sample_.aircraftFolder() / "AIRLINES.CFG").string() + " and " +
          (sample_.aircraftFolder() / "airlines.cfg").string()}},
        {"two aircraft.cfg of one model that differ in case",
         [&] { fs::copy_file(model() / "aircraft.cfg", model() / "AIRCRAFT.CFG"); },
         [&] { fs::remove(model() / "AIRCRAFT.CFG"); },
         {"--write-airlines"},
         "Aircraft: Import failed.",
         {(model() / "aircraft.cfg").string() + " and " + (model() / "AIRCRAFT.CFG").string()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the same working folder, whatever the run before it left there.
        sample_.RestoreWork();
        c.make();
        // Taken after the fault is made and compared before it is undone, so the fault is in both
        // snapshots and only what the run itself did can differ.
        const FolderSnapshot simulator = Snapshot(sample_.root());
        const FolderSnapshot work = Snapshot(sample_.work());
        // A restore runs no stage, and takes no stage options.
        const bool restore = !c.arguments.empty() && c.arguments[0].starts_with("--restore");
        std::vector<std::string> arguments;
        if (!restore) {
            arguments = {"--seed=1", "--quiet"};
        }
        // The case's own options follow the common ones: the compile from the cache runs with
        // --seed=1 --quiet --scenery=cache --compile, a restore with --restore=original alone.
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());

        const ProgramRun run = sample_.Cli(arguments);

        // Status 3 is expected even where the last stage line says that the import succeeded: with
        // no models, or with two airlines.cfg, the error box belongs to a failure that the stage
        // line does not show.
        EXPECT_EQ(run.exitCode, 3) << run.err;
        EXPECT_TRUE(LastLine(run.out).starts_with(c.lastStageLine)) << run.out;
        const std::vector<std::string> boxes = ErrorBoxes(run.err);
        EXPECT_EQ(boxes.size(), 1u) << run.err;
        for (const std::string& name : c.boxNames) {
            // The count is tested again because the EXPECT above does not stop the test, and
            // boxes[0] must not be read when there is no box.
            EXPECT_TRUE(boxes.size() == 1 && boxes[0].find(name) != std::string::npos)
                << name << "\n"
                << run.err;
        }
        EXPECT_EQ(Differences(simulator, Snapshot(sample_.root())), std::vector<std::string>{});
        // The report is left out on both sides, so a run may write it and still count as having
        // changed nothing.
        EXPECT_EQ(Differences(WithoutReport(work), WithoutReport(Snapshot(sample_.work()))),
                  std::vector<std::string>{});
        // Reached even when a check has failed, since the loop uses EXPECT and not ASSERT; the
        // next case then meets a whole simulator and its result stands for itself.
        c.undo();
    }
}

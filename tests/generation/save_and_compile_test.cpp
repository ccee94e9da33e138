#include "generation/save_and_compile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "aircraft/category_rules.h"
#include "generation/generate_traffic.h"
#include "simulator/host_path.h"
#include "tests/generation/generation_fixture.h"
#include "tests/simulator/process_test_support.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/programs.h"
#include "tests/traffic/recording_traffic_window.h"
#include "traffic/traffic_files.h"
#include "traffic/traffic_restore.h"

using namespace generation_testing;
using namespace testing_support;
namespace fs = std::filesystem;

namespace {

// The sample's traffic as the real decompiler leaves it in the work folder,
// read into the records with a hand-made catalogue: two variations of the
// airline "Velmora Air" per category of the sample's air_class.cfg, flying
// for every airport of the traffic.
class SaveAndCompileTest : public ::testing::Test {
  protected:
    SaveAndCompileTest()
        : sample({"--plans", "40"}),
          usingSample(sample),
          tmpdir("TMPDIR", temp.path().string()),
          noDisplay("DISPLAY", std::nullopt),
          noWaylandDisplay("WAYLAND_DISPLAY", std::nullopt) {}

    // A fatal failure in here keeps the test body from running, so the tests may take the records
    // and `results` as filled. The order matters: the category rules must be read before the loop
    // that makes a model for each of them, and airports, airline and models must exist before
    // traffic is generated.
    void SetUp() override {
        const ProgramRun decompiled =
            RunProgram("tdecompiler", {"/np"}, sample.work(), sample.prefix());
        ASSERT_EQ(decompiled.exitCode, 0) << decompiled.err;
        std::ifstream aircraft(sample.work() / "Aircraft.txt", std::ios::binary);
        ReadAircraftFile(aircraft, world.records.trafficAircraft);
        std::ifstream plans(sample.work() / "FlightPlans.txt", std::ios::binary);
        ReadFlightPlansFile(plans, world.records.flightPlans);
        std::ifstream rules(sample.work() / "air_class.cfg", std::ios::binary);
        ReadCategoryRules(rules, world.records.categories);
        std::ifstream airports(sample.work() / "Airports.txt", std::ios::binary);
        // The airport's code is what stands before the first comma, so a line starting "KSEA,"
        // gives "KSEA"; the cut also drops the carriage return that a binary read leaves at the
        // line's end. All airports go into the one country that the airline is entered under.
        for (std::string line; std::getline(airports, line);) {
            world.Airport(line.substr(0, line.find(',')), "Sampleland");
        }
        world.Airlines("Sampleland", {"Velmora Air"});
        for (const auto& [name, category] : world.records.categories) {
            world.Model(name, {Variation(name + " Velmora 1", "Velmora Air"),
                               Variation(name + " Velmora 2", "Velmora Air")});
        }
        // Without plans the size comparison below would hold as 0 == 0 and the tests would go on
        // with nothing to save.
        ASSERT_FALSE(world.records.flightPlans.empty());
        GenerateTraffic(world.records, sample.workingFolder(), window, results, 7);
        ASSERT_EQ(results.newPlanLines.size(), world.records.flightPlans.size());
        // Drops what generation itself reported, so that the exact comparisons of events in the
        // tests see their own calls alone.
        window = RecordingGenSink();
    }

    fs::path TrafficFile() const {
        return ResolveHostPath(sample.prefix(), "C:\\FS2002\\SCENEDB\\ATC\\SCENERY\\TRAFFIC.BGL");
    }
    fs::path PreviousFile() const {
        return ResolveHostPath(sample.prefix(), "C:\\FS2002\\SCENEDB\\ATC\\PREVIOUS_TRAFFIC.BGL");
    }
    // What a compile may leave beside the copies: nothing but the copies.
    std::vector<std::string> AtcFileNames() const {
        std::vector<std::string> names;
        // Two steps up from ATC\SCENERY\TRAFFIC.BGL is the ATC folder. The listing does not
        // descend, so the scenery folder counts as one name and the traffic file in it does not
        // appear.
        for (const auto& entry :
             fs::directory_iterator(TrafficFile().parent_path().parent_path())) {
            names.push_back(entry.path().filename().string());
        }
        // A directory is listed in no particular order. Sorting by bytes puts capitals first,
        // hence BACKUP_TRAFFIC.BGL, PREVIOUS_TRAFFIC.BGL, Scenery in the expected lists.
        std::sort(names.begin(), names.end());
        return names;
    }

    // What the decompiler makes of the traffic file now, in a folder of its own.
    ProgramRun DecompileAgain(const TempDir& into) const {
        // Running in another folder leaves the sample's own text files alone, while the same
        // prefix leads to the traffic file just compiled.
        return RunProgram("tdecompiler", {"/np"}, into.path(), sample.prefix());
    }

    // TMPDIR points to `temp` during the test, so a tool unpacked for a compile and not removed
    // would be found here.
    bool TempFolderIsEmpty() const { return ToolCopiesBelow(temp.path()).empty(); }

    // "Compile only" while no file may grow past 1 KB, so that a copy breaks
    // off halfway, as on a full disk, even for root; the one message it shows.
    std::string CompileOnAFullDisk() {
        // The count of one message below holds only if nothing from earlier calls is left in the
        // sink.
        window = RecordingGenSink();
        {
            // The inner block ends the limit right after the compile, before the test goes on to
            // write files of its own.
            FileSizeLimit limit(1024);
            CompileOnly(sample.workingFolder(), window);
        }
        EXPECT_EQ(window.messages.size(), 1u);
        // The check above does not stop the function, so an empty list must not be indexed; it
        // gives an empty text, which then fails the search for the failure message.
        const std::string text = window.messages.empty() ? "" : window.messages[0].text;
        EXPECT_NE(text.find(kCompilationFailed), std::string::npos) << text;
        return text;
    }

    std::vector<std::string> MessageTexts() const {
        std::vector<std::string> texts;
        for (const RecordedMessage& message : window.messages) {
            texts.push_back(message.text);
        }
        return texts;
    }

    // Members are built in this order and destroyed in reverse. `temp` must therefore stand before
    // `tmpdir`, which takes its path, and the environment is put back before the folders it
    // pointed to go away.
    SampleInstallation sample;
    UsingSample usingSample;
    TempDir temp;
    // Made before TMPDIR points to `temp`, which must stay empty.
    TempDir outputs;
    ScopedEnv tmpdir;
    ScopedEnv noDisplay;
    ScopedEnv noWaylandDisplay;
    // Catches messages that do not go through `window`; a compile that succeeds is expected to
    // leave it empty.
    RecordingPresenter presenter;
    TrafficBuilder world;
    RecordingGenSink window;
    GenerationResults results;
};

}  // namespace

TEST_F(SaveAndCompileTest, CompilesTheSavedFilesAsEditedIntoTheTrafficFile) {
    EXPECT_TRUE(SaveOnly(results, sample.workingFolder(), window).complete());
    EXPECT_EQ(window.events,
              (std::vector<std::string>{std::string("message: ") + kSavedOnlyMessage}));
    std::string aircraftText;
    for (const auto& [key, aircraft] : results.newAircraft) {
        aircraftText += key + "," + aircraft.secondField + ",\"" + aircraft.title + "\"\r\n";
    }
    EXPECT_EQ(ReadFile(sample.work() / "Aircraft.txt"), aircraftText);
    std::string plansText = ReadFile(sample.work() / "FlightPlans.txt");
    ASSERT_EQ(plansText.substr(0, results.newPlanLines[0].size() + 2),
              results.newPlanLines[0] + "\r\n");

    // The user edits a tail number before compiling.
    const size_t tail = plansText.find(',') + 1;
    // Replaces the second field of the first plan. In a line starting "AC#999,N1,100%" the first
    // comma is at 6, so `tail` is 7; the next comma is at 9, and the 2 characters "N1" give way to
    // the new text.
    plansText.replace(tail, plansText.find(',', tail) - tail, "N-EDITED");
    WriteFile(sample.work() / "FlightPlans.txt", plansText);
    const std::string before = ReadFile(TrafficFile());
    window = RecordingGenSink();
    CompileOnly(sample.workingFolder(), window);
    EXPECT_EQ(MessageTexts(), (std::vector<std::string>{kCompilationFinished}));
    EXPECT_TRUE(presenter.messages.empty());
    EXPECT_NE(ReadFile(TrafficFile()), before);
    EXPECT_TRUE(TempFolderIsEmpty());

    TempDir again;
    const ProgramRun decompiled = DecompileAgain(again);
    ASSERT_EQ(decompiled.exitCode, 0) << decompiled.err;
    EXPECT_EQ(ReadFile(again / "Aircraft.txt"), aircraftText);
    EXPECT_EQ(ReadFile(again / "FlightPlans.txt"), plansText);
}

TEST_F(SaveAndCompileTest, AFailedCompileLeavesTheTrafficFileAsItWas) {
    SaveOnly(results, sample.workingFolder(), window);
    std::ofstream(sample.work() / "FlightPlans.txt", std::ios::app | std::ios::binary)
        << "AC#999,N1,100%,24Hr,IFR,06:00,07:00,100,F,1,KSEA\r\n";
    const std::string before = ReadFile(TrafficFile());
    window = RecordingGenSink();
    CompileOnly(sample.workingFolder(), window);
    EXPECT_EQ(ReadFile(TrafficFile()), before);
    // The compiler's console was hidden: only the message tells what it found.
    ASSERT_EQ(MessageTexts(),
              (std::vector<std::string>{
                  std::string(kCompilationFailed) +
                  " The traffic compiler ended with status 1; its last lines:\n"
                  "FlightPlans.txt line 41: aircraft AC#999 is not in Aircraft.txt\n"
                  "tcompiler: 1 error, the traffic file was not changed"}));
    EXPECT_EQ(window.messages[0].icon, MessageIcon::Error);
    EXPECT_TRUE(TempFolderIsEmpty());
    // It replaced nothing, so it kept nothing.
    EXPECT_EQ(AtcFileNames(), (std::vector<std::string>{"BACKUP_TRAFFIC.BGL", "Scenery"}));
}

// "Restore previous traffic" undoes the last compile, also when the traffic
// it replaced was put back by a restore.
TEST_F(SaveAndCompileTest, EachCompileKeepsTheTrafficFileItReplaces) {
    const std::string original = ReadFile(TrafficFile());
    SaveOnly(results, sample.workingFolder(), window);
    CompileOnly(sample.workingFolder(), window);
    const std::string first = ReadFile(TrafficFile());
    // Were the compiled file equal to the original, the checks of which one was kept could not
    // tell them apart.
    ASSERT_NE(first, original);
    // Compared as a bool, so that a failure does not print two binary files.
    EXPECT_TRUE(ReadFile(PreviousFile()) == original);

    std::string plansText = ReadFile(sample.work() / "FlightPlans.txt");
    // Changes one character of the first tail number, as "N1" to "X1", which is enough to make the
    // second compile's traffic differ from the first.
    plansText.replace(plansText.find(',') + 1, 1, "X");
    WriteFile(sample.work() / "FlightPlans.txt", plansText);
    CompileOnly(sample.workingFolder(), window);
    const std::string second = ReadFile(TrafficFile());
    ASSERT_NE(second, first);
    EXPECT_TRUE(ReadFile(PreviousFile()) == first);

    RecordingTrafficWindow traffic;
    // The previous copy has followed each replacement so far: original, then `first`. The restore
    // replaces `second`, which becomes the copy in its turn, and the compile after it replaces the
    // original once more.
    ASSERT_EQ(RestoreTraffic(TrafficCopy::Original, sample.workingFolder(), traffic),
              RestoreOutcome::Restored);
    EXPECT_TRUE(ReadFile(TrafficFile()) == original);
    EXPECT_TRUE(ReadFile(PreviousFile()) == second) << "a restore keeps what it replaces";
    window = RecordingGenSink();
    CompileOnly(sample.workingFolder(), window);
    EXPECT_EQ(MessageTexts(), (std::vector<std::string>{kCompilationFinished}));
    EXPECT_TRUE(ReadFile(PreviousFile()) == original);
    EXPECT_EQ(AtcFileNames(),
              (std::vector<std::string>{"BACKUP_TRAFFIC.BGL", "PREVIOUS_TRAFFIC.BGL", "Scenery"}));
}

TEST_F(SaveAndCompileTest, ACopyOfTheTrafficThatCannotBeWrittenStopsTheCompile) {
    SaveOnly(results, sample.workingFolder(), window);
    CompileOnly(sample.workingFolder(), window);
    const std::string traffic = ReadFile(TrafficFile());
    const std::string previous = ReadFile(PreviousFile());
    // The traffic must be larger than the 1024 byte limit, or the copy would succeed and nothing
    // would be refused.
    ASSERT_GT(traffic.size(), 1024u);
    const std::string refusal = CompileOnAFullDisk();
    EXPECT_TRUE(
        refusal.starts_with("The simulator's traffic file could not be kept as "
                            "C:\\FS2002\\SCENEDB\\ATC\\PREVIOUS_TRAFFIC.BGL: "))
        << refusal;
    EXPECT_TRUE(ReadFile(TrafficFile()) == traffic);
    // The older copy must survive the attempt whole: a copy broken off halfway may neither
    // overwrite it nor, as the folder listing checks next, stay beside it.
    EXPECT_TRUE(ReadFile(PreviousFile()) == previous);
    EXPECT_EQ(AtcFileNames(),
              (std::vector<std::string>{"BACKUP_TRAFFIC.BGL", "PREVIOUS_TRAFFIC.BGL", "Scenery"}));
    EXPECT_TRUE(TempFolderIsEmpty());
}

// After an import of the text files alone no backup was ever made: the first
// compile makes it before it replaces the original, and one that cannot be
// made stops the compile.
TEST_F(SaveAndCompileTest, NoCompileReplacesTheOriginalTrafficBeforeItIsBackedUp) {
    const fs::path backup =
        ResolveHostPath(sample.prefix(), "C:\\FS2002\\SCENEDB\\ATC\\BACKUP_TRAFFIC.BGL");
    ASSERT_FALSE(fs::exists(backup));
    const std::string original = ReadFile(TrafficFile());
    SaveOnly(results, sample.workingFolder(), window);

    ASSERT_GT(original.size(), 1024u);
    const std::string refusal = CompileOnAFullDisk();
    EXPECT_TRUE(
        refusal.starts_with("The simulator's traffic file could not be backed up as "
                            "C:\\FS2002\\SCENEDB\\ATC\\BACKUP_TRAFFIC.BGL"))
        << refusal;
    EXPECT_EQ(ReadFile(TrafficFile()), original);
    // A partial backup left here could pass for a finished one at the next compile, and the
    // original would then be replaced without a usable copy.
    EXPECT_FALSE(fs::exists(backup));

    window = RecordingGenSink();
    CompileOnly(sample.workingFolder(), window);
    EXPECT_EQ(MessageTexts(), (std::vector<std::string>{kCompilationFinished}));
    EXPECT_EQ(ReadFile(backup), original);
    EXPECT_NE(ReadFile(TrafficFile()), original);

    // A later compile keeps that first backup.
    window = RecordingGenSink();
    CompileOnly(sample.workingFolder(), window);
    // By now the file being replaced is itself a compiled one, so a backup made anew would have
    // lost the original.
    EXPECT_EQ(ReadFile(backup), original);
}

TEST_F(SaveAndCompileTest, SaveAndCompileAsksThenCompilesShownUnlessHidden) {
    const std::string original = ReadFile(TrafficFile());
    // One row per case: the answer to the question, the state of the hide option, whether the
    // traffic file changes, and whether the compiler's output reaches standard output. Refusing
    // still saves the text files.
    const struct {
        bool ok;
        bool hideCompiler;
        bool compiled;
        bool outputShown;
    } cases[] = {
        {false, false, false, false},
        {true, true, true, false},
        {true, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "OK " << c.ok << ", hidden " << c.hideCompiler);
        // Each round starts without the plans file and with the original traffic, so that finding
        // the one proves this round's save and a change in the other proves this round's compile.
        fs::remove(sample.work() / "FlightPlans.txt");
        WriteFile(TrafficFile(), original);
        window = RecordingGenSink();
        window.answerOk = c.ok;
        window.hideCompiler = c.hideCompiler;
        StandardOutputCapture output(outputs / "stdout");
        const SaveAndCompileOutcome done = SaveAndCompile(results, sample.workingFolder(), window);
        // Standard output is put back before the checks, so that their failure reports are not
        // written into the captured file.
        output.Restore();
        const std::string shown = ReadFile(outputs / "stdout");

        EXPECT_TRUE(fs::exists(sample.work() / "FlightPlans.txt"));
        EXPECT_TRUE(done.saved);
        EXPECT_EQ(window.messages[0].text, kSavedCompileQuestion);
        EXPECT_EQ(ReadFile(TrafficFile()) != original, c.compiled);
        EXPECT_EQ(std::count(window.events.begin(), window.events.end(),
                             std::string("message: ") + kCompilationFinished),
                  c.compiled ? 1 : 0);
        EXPECT_EQ(shown.find("tcompiler: ") != std::string::npos, c.outputShown) << shown;
        EXPECT_TRUE(TempFolderIsEmpty());
    }
}

TEST_F(SaveAndCompileTest, ResultsOfARunThatStoppedSaveNothing) {
    // What a second run that stopped (its report could not be written)
    // leaves behind, while the buttons of the first run stay enabled.
    SaveOnly(results, sample.workingFolder(), window);
    const std::string plans = ReadFile(sample.work() / "FlightPlans.txt");
    const std::string traffic = ReadFile(TrafficFile());
    const GenerationResults stopped;
    // The two calls return different outcome types; the wrappers reduce both to whether anything
    // was saved, so that one loop can hold them to the same refusal.
    const std::function<bool(const GenerationResults&, const WorkingFolder&, GenWindowSink&)>
        saves[] = {[](const GenerationResults& r, const WorkingFolder& f, GenWindowSink& w) {
                       return SaveOnly(r, f, w).complete();
                   },
                   [](const GenerationResults& r, const WorkingFolder& f, GenWindowSink& w) {
                       return SaveAndCompile(r, f, w).saved;
                   }};
    for (const auto& save : saves) {
        window = RecordingGenSink();
        EXPECT_FALSE(save(stopped, sample.workingFolder(), window));
        ASSERT_EQ(MessageTexts(), (std::vector<std::string>{kNothingToSave}));
        EXPECT_EQ(window.messages[0].icon, MessageIcon::Warning);
    }
    EXPECT_EQ(ReadFile(sample.work() / "FlightPlans.txt"), plans);
    EXPECT_EQ(ReadFile(TrafficFile()), traffic);
}

TEST(CompileTraffic, StopsAfterTheRunnerWhenTheCompilerCannotBeExtracted) {
    SampleInstallation sample({"--plans", "5"});
    UsingSample usingSample(sample);
    // The folder does not exist, so unpacking a tool into it must fail.
    ScopedEnv tmpdir("TMPDIR", (sample.work() / "no such folder").string());
    RecordingPresenter presenter;
    RecordingGenSink window;
    EXPECT_FALSE(CompileTraffic(Console::Hidden, sample.workingFolder(), window).complete());
    ASSERT_EQ(presenter.messages.size(), 2u);
    EXPECT_NE(presenter.messages[0].text.find("failed during extraction of (139)"),
              std::string::npos);
    // The start is still attempted after the failed extraction, with no program name before the
    // argument; 0x2 is the Windows code for a file not found. Both messages go to the presenter,
    // and `window` hears nothing.
    EXPECT_EQ(presenter.messages[1].text, "CreateProcess ( /np) failed: 0x2");
    EXPECT_TRUE(window.events.empty());
}

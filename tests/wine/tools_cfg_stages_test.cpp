// What the stages do on a real installation before any original tool runs,
// with the carried tools only (no Wine needed): a tools.cfg line that names
// no file stops them before they change anything, and the carried tools
// refuse the simulator's own files without losing a byte of them.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "airports/afd_import.h"
#include "generation/save_and_compile.h"
#include "simulator/host_path.h"
#include "tests/airports/recording_scenery_window.h"
#include "tests/generation/generation_fixture.h"
#include "tests/support/programs.h"
#include "tests/support/test_support.h"
#include "tests/traffic/recording_traffic_window.h"
#include "traffic/traffic_import.h"

namespace fs = std::filesystem;
using namespace testing_support;

namespace {

using Lines = std::vector<std::string>;

// The first bytes of a file the carried tools were never meant to read.
const std::string kForeignFile = std::string("\x01\x02\x92\x19\x03\x00\x00\x00", 8) +
                                 std::string(200, '\x5a') + std::string("\x00\xff", 2);

// A fresh sample worked on as the program works on it, the temporary folder
// of its own so that an extraction shows.
struct SampleRun {
    SampleInstallation sample;
    UsingSample inSample{sample};
    TempDir temporary;
    ScopedEnv tmpdir{"TMPDIR", temporary.path().string()};
    RecordingPresenter presenter;

    fs::path Host(const char* windowsPath) const {
        return ResolveHostPath(sample.prefix(), windowsPath);
    }
    fs::path trafficFile() const { return Host("C:\\FS2002\\SCENEDB\\ATC\\SCENERY\\TRAFFIC.BGL"); }
    fs::path backupFile() const { return Host("C:\\FS2002\\SCENEDB\\ATC\\BACKUP_TRAFFIC.BGL"); }
    fs::path afdFile(const char* name) const {
        return Host("C:\\FS2002\\SCENEDB\\AFDFILES\\SCENERY") / name;
    }
};

}  // namespace

TEST(ToolsCfgInStages, ALineNamingAMissingFileStopsTheStageBeforeItChangesAnything) {
    SampleRun run;
    WriteFile(run.sample.work() / "tools.cfg",
              "scdis=C:\\AI Tools\\scdis.exe\r\n"
              "tdecompiler=/nowhere/TDecompiler.exe\r\n");
    // What earlier runs left, which the imports would replace.
    const std::string oldAircraft = "AC#1,440,\"Old\"\r\n";
    const std::string oldCache = "00000000\r\n 0.60\r\n";
    WriteFile(run.sample.work() / "Aircraft.txt", oldAircraft);
    WriteFile(run.sample.work() / "sccache.txt", oldCache);
    const std::string traffic = ReadFile(run.trafficFile());

    RecordingTrafficWindow trafficWindow;
    ImportedTraffic records;
    records.flightPlans.push_back({"AC#7,OLD", "AC#7", {{"OLD"}}});
    EXPECT_FALSE(ImportTrafficInto(trafficWindow, run.sample.workingFolder(), records).complete());
    EXPECT_EQ(Describe(trafficWindow.messages),
              Lines{"error|Velmora|tools.cfg, line 2 (tdecompiler=/nowhere/TDecompiler.exe): "
                    "there is no such file."});
    // Not even cleared: the import did not start.
    EXPECT_EQ(records.flightPlans.size(), 1u);
    EXPECT_TRUE(trafficWindow.statusTexts.empty());
    EXPECT_EQ(trafficWindow.statusText, "");

    RecordingScenerySink sceneryWindow;
    ASSERT_TRUE(records.airportDirectory.AddAirport("Europe", "France", "Default", "Paris", "Orly",
                                                    "LFPO"));
    ImportAfd(records.airportDirectory, run.sample.workingFolder(), sceneryWindow);
    EXPECT_EQ(Describe(sceneryWindow.messages),
              Lines{"error|Velmora|tools.cfg, line 1 (scdis=C:\\AI Tools\\scdis.exe): there is no "
                    "such file in the Wine prefix " +
                    run.sample.prefix().string() + "."});
    EXPECT_EQ(records.airportDirectory.CountDirectory().airports, 1u);
    EXPECT_EQ(sceneryWindow.events.size(), 1u);  // the message, nothing else

    generation_testing::RecordingGenSink generationWindow;
    WriteFile(run.sample.work() / "tools.cfg", "tcompiler = \"C:\\AI Tools\\TCompiler.exe\"\r\n");
    EXPECT_FALSE(
        CompileTraffic(Console::Shown, run.sample.workingFolder(), generationWindow).complete());
    EXPECT_EQ(
        Describe(generationWindow.messages),
        Lines{"error|Velmora|tools.cfg, line 1 (tcompiler = \"C:\\AI Tools\\TCompiler.exe\"): "
              "there is no such file in the Wine prefix " +
              run.sample.prefix().string() + "."});

    EXPECT_EQ(ReadFile(run.sample.work() / "Aircraft.txt"), oldAircraft);
    EXPECT_EQ(ReadFile(run.sample.work() / "sccache.txt"), oldCache);
    EXPECT_EQ(ReadFile(run.trafficFile()), traffic);
    EXPECT_FALSE(fs::exists(run.backupFile()));
    EXPECT_TRUE(ToolCopiesBelow(run.temporary.path()).empty());
    EXPECT_TRUE(run.presenter.messages.empty());
}

TEST(CarriedToolsOnForeignFiles, TheTrafficImportFailsAndTheTrafficFileStaysAsItWas) {
    SampleRun run;
    WriteFile(run.trafficFile(), kForeignFile);
    RecordingTrafficWindow window;
    ImportedTraffic records;

    EXPECT_FALSE(ImportTrafficInto(window, run.sample.workingFolder(), records).complete());

    const Lines messages = Describe(window.messages);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(
        messages[0].starts_with("error|Velmora|Cannot find the files after "
                                "decompilation. Import has failed. The traffic "
                                "decompiler ended with status 1; its last lines:\n"))
        << messages[0];
    EXPECT_EQ(window.statusText, "Import Failed");
    EXPECT_EQ(ReadFile(run.trafficFile()), kForeignFile);
    // A backup of a file that was never read would keep nothing worth keeping,
    // and it would never be replaced.
    EXPECT_FALSE(fs::exists(run.backupFile()));
    EXPECT_FALSE(fs::exists(run.sample.work() / "Aircraft.txt"));
    EXPECT_TRUE(ToolCopiesBelow(run.temporary.path()).empty());
}

// The simulator's own airport files: the carried scdis cannot read them, so
// an import would lose their airports. It fails, names the file and the
// remedy, and the cache of an earlier import stays.
TEST(CarriedToolsOnForeignFiles, AnAirportFileOfAnotherFormatFailsTheImportAndKeepsTheCache) {
    SampleRun run;
    WriteFile(run.afdFile("AFD_Europe.bgl"), kForeignFile);
    WriteFile(run.sample.work() / "sccache.txt", "an earlier cache");
    RecordingScenerySink window;
    AirportDirectory directory;

    EXPECT_FALSE(ImportAfd(directory, run.sample.workingFolder(), window).complete());

    ASSERT_EQ(window.messages.size(), 1u);
    const std::string& text = window.messages[0].text;
    EXPECT_EQ(text.rfind("Velmora's own disassembler could not read C:\\FS2002\\SCENEDB\\"
                         "AFDFILES\\SCENERY\\AFD_Europe.bgl",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find("only the original scdis reads (name it in tools.cfg)"), std::string::npos)
        << text;
    EXPECT_EQ(window.statusText, "Not Inmported.");
    EXPECT_EQ(ReadFile(run.sample.work() / "sccache.txt"), "an earlier cache");
    EXPECT_EQ(ReadFile(run.afdFile("AFD_Europe.bgl")), kForeignFile);
    EXPECT_FALSE(fs::exists(run.sample.work() / "temp.sca"));
}

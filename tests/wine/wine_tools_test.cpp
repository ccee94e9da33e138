// The Windows builds of the carried tools under real Wine, standing in for
// the original tools a user names in tools.cfg: they must agree with the
// Linux tools file for file, the stages must run them through Wine exactly
// as they run the carried ones, and a tool that crashes under Wine must
// leave the simulator's files as they were.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "airports/afd_import.h"
#include "core/tool_config.h"
#include "generation/save_and_compile.h"
#include "simulator/carried_tools.h"
#include "simulator/run_command.h"
#include "simulator/wine_installation.h"
#include "tests/airports/recording_scenery_window.h"
#include "tests/generation/generation_fixture.h"
#include "tests/support/programs.h"
#include "tests/support/test_support.h"
#include "tests/traffic/recording_traffic_window.h"
#include "tests/wine/wine_programs.h"
#include "tests/wine/wine_session.h"
#include "traffic/traffic_import.h"

namespace fs = std::filesystem;
using namespace testing_support;

namespace {

using Lines = std::vector<std::string>;

const char* const kTextFiles[] = {"Aircraft.txt", "FlightPlans.txt", "Airports.txt"};

// The three traffic text files of a folder, as one text per file.
Lines ReadTextFiles(const fs::path& folder) {
    Lines texts;
    for (const char* name : kTextFiles) {
        texts.push_back(fs::exists(folder / name) ? ReadFile(folder / name) : "(missing)");
    }
    return texts;
}

// Sizes only: a failed comparison of megabytes of text would bury the report.
::testing::AssertionResult SameBytes(const std::string& actual, const std::string& expected) {
    if (actual == expected) {
        return ::testing::AssertionSuccess();
    }
    size_t first = 0;
    while (first < actual.size() && first < expected.size() && actual[first] == expected[first]) {
        ++first;
    }
    return ::testing::AssertionFailure() << actual.size() << " bytes instead of " << expected.size()
                                         << ", first difference at byte " << first;
}

class WineTools : public ::testing::Test {
  protected:
    void SetUp() override {
        const WineSession& session = WineSession::Get();
        if (session.failed()) {
            FAIL() << session.reason();
        }
        if (!session.ready()) {
            GTEST_SKIP() << session.reason();
        }
        prefix_.emplace("WINEPREFIX", session.prefix().string());
        tmp_.emplace("TMPDIR", temporary_.path().string());
    }

    const WineSession& session() const { return WineSession::Get(); }
    // The temporary folder holds the tests' own folders too.
    bool NothingExtracted() const { return ToolCopiesBelow(temporary_.path()).empty(); }

    // Installs a Windows tool, of 64 or 32 bits, where a user would keep the
    // original, in the prefix's "C:\AI Tools", under the original's name.
    std::string InstallInPrefix(const std::string& tool, const std::string& name,
                                int bits = 64) const {
        return InstallToolInPrefix(session().prefix(), tool, name, bits);
    }

    TempDir temporary_;
    std::optional<ScopedEnv> prefix_;
    std::optional<ScopedEnv> tmp_;
    RecordingPresenter presenter_;
};

}  // namespace

TEST_F(WineTools, WindowsCompilerAndLinuxDecompilerAgreeBothWays) {
    SampleInPrefix sample;
    const fs::path prefix = session().prefix();
    const std::string original = ReadFile(sample.trafficFile());
    TempDir sampleText;
    const ProgramRun decompiled = RunProgram("tdecompiler", {"/np"}, sampleText.path(), prefix);
    ASSERT_EQ(decompiled.exitCode, 0) << decompiled.err;
    const Lines text = ReadTextFiles(sampleText.path());

    // The Windows compiler builds the sample's traffic file from its text,
    // clearing away what a killed run of it left, and only that...
    fs::remove(sample.trafficFile());
    const fs::path folder = sample.trafficFile().parent_path();
    WriteFile(folder / ".traffic.bgl.0000A1B20000C3D4", "half a traffic file");
    WriteFile(folder / ".TRAFFIC.BGL.notmine", "someone else's");
    const ProgramRun compiled = session().RunWine(
        {session().windowsTool("tcompiler.exe").string(), "/np"}, sampleText.path());
    ASSERT_EQ(compiled.exitCode, 0) << compiled.out << compiled.err;
    EXPECT_TRUE(SameBytes(ReadFile(sample.trafficFile()), original));
    EXPECT_FALSE(fs::exists(folder / ".traffic.bgl.0000A1B20000C3D4"));
    EXPECT_TRUE(fs::exists(folder / ".TRAFFIC.BGL.notmine"));
    // ...which the Linux decompiler reads back to the same text.
    TempDir readBack;
    ASSERT_EQ(RunProgram("tdecompiler", {"/np"}, readBack.path(), prefix).exitCode, 0);
    const Lines linuxText = ReadTextFiles(readBack.path());
    for (size_t i = 0; i < text.size(); ++i) {
        EXPECT_TRUE(SameBytes(linuxText[i], text[i])) << kTextFiles[i];
    }

    // The other way round: the Linux compiler's file, the Windows decompiler.
    fs::remove(sample.trafficFile());
    ASSERT_EQ(RunProgram("tcompiler", {"/np"}, sampleText.path(), prefix).exitCode, 0);
    TempDir windowsRead;
    const ProgramRun windowsDecompiled = session().RunWine(
        {session().windowsTool("tdecompiler.exe").string(), "/np"}, windowsRead.path());
    ASSERT_EQ(windowsDecompiled.exitCode, 0) << windowsDecompiled.out << windowsDecompiled.err;
    const Lines windowsText = ReadTextFiles(windowsRead.path());
    for (size_t i = 0; i < text.size(); ++i) {
        EXPECT_TRUE(SameBytes(windowsText[i], text[i])) << kTextFiles[i];
    }
}

TEST_F(WineTools, TheChecksBeforeARunSeeTheBuildsAndTheInstalledWineAsTheyAre) {
    EXPECT_EQ(ReadWindowsProgramKind(session().windowsTool("scdis.exe", 32)),
              WindowsProgramKind::X86);
    EXPECT_EQ(ReadWindowsProgramKind(session().windowsTool("tcompiler.exe")),
              WindowsProgramKind::X64);
    EXPECT_EQ(FindWine32Support(session().wine()), Wine32Support::Yes) << session().wine();
    EXPECT_EQ(ReadPrefixArch(session().prefix()), PrefixArch::Win64);
    TempDir work;
    char drive = 0;
    EXPECT_EQ(FindWineReach(session().prefix(), work.path(), drive), WineReach::Reached);
    EXPECT_EQ(drive, 'z');
}

// How the stages are to tell a tool that Wine could not start from one that
// ran and failed: by the status of the command PrepareTool gave, through
// StartFailed.
TEST_F(WineTools, AToolThatWineCannotStartIsToldApartFromOneThatRanAndFailed) {
    SampleInPrefix sample;
    TempDir tools;
    const auto copy = [&](const fs::path& from, const std::string& name) {
        fs::copy_file(from, tools / name);
        return (tools / name).string();
    };
    // Debian's wine script works from anywhere, and may go away between the
    // check and the run.
    const std::string wine = copy(session().wine(), "wine");
    fs::permissions(wine, fs::perms::owner_all);
    const std::string afdFile = fs::directory_iterator(sample.afdFolder())->path().string();
    const std::string notAnAfdFile = (sample.work() / "air_nat.cfg").string();
    const struct {
        const char* what;
        std::string file;
        std::string arguments;
        std::function<void()> beforeTheRun;
        int exitCode;
        bool startFailed;
    } cases[] = {
        {"a decompiler that ran", session().windowsTool("tdecompiler.exe", 32).string(), "/np",
         nullptr, 0, false},
        {"a disassembler that cannot read its input", session().windowsTool("scdis.exe").string(),
         QuoteArgument(notAnAfdFile) + " temp.sca", nullptr, 4, false},
        {"a disassembler that cannot write its output",
         session().windowsTool("scdis.exe", 32).string(),
         QuoteArgument(afdFile) + " nofolder\\temp.sca", nullptr, 3, false},
        {"a 64-bit tool whose DLL is missing",
         session().windowsTool("missing_dll_tool.exe").string(), "", nullptr, 53, true},
        {"a 32-bit tool whose DLL is missing",
         session().windowsTool("missing_dll_tool.exe", 32).string(), "", nullptr, 53, true},
        {"a tool removed after the check", copy(session().windowsTool("scdis.exe", 32), "gone.exe"),
         "", [&] { fs::remove(tools / "gone.exe"); }, 53, true},
        {"a wine program removed after the check", session().windowsTool("scdis.exe").string(), "",
         [&] { fs::remove(wine); }, 127, true},
    };
    ScopedEnv namedWine("WINE", wine);
    for (const auto& c : cases) {
        // A folder of its own, in which only a tool that ran leaves anything.
        TempDir work;
        std::istringstream line("scdis=" + c.file);
        ToolConfig config;
        ReadToolConfig(line, config);
        PreparedTool tool;
        std::string error;
        ASSERT_TRUE(
            PrepareTool(kToolSceneryDisassembler, config, WorkingFolder(work.path()), tool, error))
            << c.what << error;
        if (c.beforeTheRun) {
            c.beforeTheRun();
        }
        int exitCode = -1;
        ASSERT_TRUE(RunCommand(tool.command() + " " + c.arguments, RunMode::WaitForEnd,
                               Console::Hidden, exitCode, work.path()));

        EXPECT_EQ(exitCode, c.exitCode) << c.what;
        EXPECT_EQ(tool.StartFailed(exitCode), c.startFailed) << c.what;
        EXPECT_EQ(
            tool.StartFailureText(exitCode).starts_with("Wine could not start " + c.file + ": "),
            c.startFailed)
            << c.what << ": " << tool.StartFailureText(exitCode);
        EXPECT_EQ(fs::exists(work / "FlightPlans.txt"), c.exitCode == 0) << c.what;
    }

    PreparedTool carried;
    std::string error;
    const TempDir work;
    ASSERT_TRUE(PrepareTool(kToolTrafficDecompiler, ToolConfig(), WorkingFolder(work.path()),
                            carried, error));
    EXPECT_FALSE(carried.StartFailed(53)) << "a carried tool's status is its own";
}

// Wine's other ways of not starting a program end with a status that a
// tool could give itself; PrepareTool refuses what leads to them instead.
TEST_F(WineTools, WinesOtherRefusalsEndWithAStatusAToolCouldGiveItself) {
    TempDir work;
    WriteFile(work / "text.exe", "scdis.exe \"%1\" temp.sca\r\n");
    const ProgramRun text = session().RunWine({(work / "text.exe").string()}, work.path());
    EXPECT_EQ(text.exitCode, 1) << text.out << text.err;
    EXPECT_NE(text.out.find("Application could not be started"), std::string::npos) << text.out;
    EXPECT_FALSE(IsWineLoaderFailure(text.exitCode));
}

TEST_F(WineTools, WindowsToolsFindTheSimulatorThroughTheRegistryCalls) {
    SampleInPrefix sample;
    const std::string key = "HKLM\\Software\\Microsoft\\Microsoft Games\\Flight Simulator\\8.0";
    const auto reg = [&](std::vector<std::string> arguments, const char* view) {
        arguments.insert(arguments.begin(), {"reg"});
        arguments.insert(arguments.begin() + 2, key);
        arguments.insert(arguments.end(), {"/f", view});
        const ProgramRun run = session().RunWine(arguments, sample.work());
        ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    };
    const std::vector<std::string> plainRoot = {"add",    "/v", "EXE Path",  "/t",
                                                "REG_SZ", "/d", "C:\\FS2002"};
    const struct {
        const char* what;
        std::function<void()> change;
        int exitCode;
        std::string message;
    } cases[] = {
        {"a 64-bit program's key",
         [&] {
             reg({"delete"}, "/reg:32");
             reg(plainRoot, "/reg:64");
         },
         0, ""},
        {"no key in either view", [&] { reg({"delete"}, "/reg:64"); }, 1,
         "Velmora (error): Cannot find FS2002 root folder (2)\r\n"},
        {"the expandable type",
         [&] {
             reg({"add", "/v", "EXE Path", "/t", "REG_EXPAND_SZ", "/d", "C:\\FS2002"}, "/reg:32");
         },
         1, "Velmora (error): Cannot find FS2002 root folder (1)\r\n"},
        {"a root that does not fit 260 bytes with its terminating zero",
         [&] {
             reg({"add", "/v", "EXE Path", "/t", "REG_SZ", "/d", "C:\\" + std::string(257, 'x')},
                 "/reg:32");
         },
         1, "Velmora (error): Cannot find FS2002 root folder (1)\r\n"},
        {"a 32-bit program's key, as the simulator's setup writes it",
         [&] { reg(plainRoot, "/reg:32"); }, 0, ""},
    };
    for (const auto& c : cases) {
        c.change();
        TempDir work;
        const ProgramRun run = session().RunWine(
            {session().windowsTool("tdecompiler.exe").string(), "/np"}, work.path());
        EXPECT_EQ(run.exitCode, c.exitCode) << c.what << "\n" << run.out << run.err;
        // Standard error is a text stream on Windows, hence the CR LF.
        if (c.exitCode != 0) {
            EXPECT_EQ(run.err, c.message) << c.what;
        }
        EXPECT_EQ(fs::exists(work / "FlightPlans.txt"), c.exitCode == 0) << c.what;
    }
    // The Linux tools of the later tests read the registry from its file.
    session().WaitForWine();
}

TEST_F(WineTools, StagesRunTheToolsThatToolsCfgNamesAndGetWhatTheCarriedOnesGet) {
    // What the carried tools make of a fresh sample.
    RecordingScenerySink carriedScenery;
    RecordingTrafficWindow carriedTraffic;
    ImportedTraffic carried;
    std::string carriedCache;
    {
        SampleInPrefix sample;
        ImportAfd(carried.airportDirectory, WorkingFolder(sample.work()), carriedScenery);
        carriedCache = ReadFile(sample.work() / "sccache.txt");
        ASSERT_TRUE(
            ImportTrafficInto(carriedTraffic, WorkingFolder(sample.work()), carried).complete());
    }
    ASSERT_TRUE(NothingExtracted());

    // The same through the Windows tools, named as a user names the originals.
    SampleInPrefix sample;
    const std::string original = ReadFile(sample.trafficFile());
    WriteFile(sample.work() / "tools.cfg",
              "; the original tools\r\n"
              "scdis=" +
                  InstallInPrefix("scdis.exe", "scdis.exe") +
                  "\r\n"
                  "tdecompiler=" +
                  InstallInPrefix("tdecompiler.exe", "TDecompiler.exe") +
                  "\r\n"
                  "tcompiler=" +
                  InstallInPrefix("tcompiler.exe", "TCompiler.exe") + "\r\n");
    RecordingScenerySink scenery;
    RecordingTrafficWindow traffic;
    ImportedTraffic records;

    ImportAfd(records.airportDirectory, WorkingFolder(sample.work()), scenery);
    EXPECT_EQ(scenery.statusText, carriedScenery.statusText);
    EXPECT_EQ(scenery.messages.size(), 0u);
    EXPECT_TRUE(SameBytes(ReadFile(sample.work() / "sccache.txt"), carriedCache));
    EXPECT_FALSE(fs::exists(sample.work() / "temp.sca"));

    ASSERT_TRUE(ImportTrafficInto(traffic, WorkingFolder(sample.work()), records).complete());
    EXPECT_EQ(traffic.statusText, carriedTraffic.statusText);
    EXPECT_EQ(Describe(traffic.messages), Describe(carriedTraffic.messages));
    EXPECT_EQ(records.flightPlans.size(), carried.flightPlans.size());
    EXPECT_EQ(records.trafficAircraft.size(), carried.trafficAircraft.size());
    EXPECT_EQ(records.rows.size(), carried.rows.size());
    EXPECT_TRUE(SameBytes(ReadFile(sample.backupFile()), original));

    // The decompiled text compiles back into the same traffic file.
    fs::remove(sample.trafficFile());
    generation_testing::RecordingGenSink generation;
    EXPECT_TRUE(
        CompileTraffic(Console::Hidden, WorkingFolder(sample.work()), generation).complete());
    EXPECT_EQ(Describe(generation.messages),
              Lines{"information|Velmora|" + std::string(kCompilationFinished)});
    EXPECT_TRUE(SameBytes(ReadFile(sample.trafficFile()), original));

    // Nothing was written out or deleted for a tool that tools.cfg names.
    EXPECT_TRUE(NothingExtracted());
    EXPECT_TRUE(fs::exists(session().prefix() / "drive_c" / "AI Tools" / "TDecompiler.exe"));
    EXPECT_TRUE(presenter_.messages.empty());
}

// A tool whose DLL Wine cannot find never ran: that is no file without
// airports, and no cache of the files before it may replace the user's.
TEST_F(WineTools, AToolThatWineCannotLoadFailsItsStageAndKeepsTheCache) {
    SampleInPrefix sample;
    WriteFile(sample.work() / "tools.cfg",
              "scdis=" + session().windowsTool("missing_dll_tool.exe").string() + "\r\n");
    WriteFile(sample.work() / "sccache.txt", "an earlier cache");
    RecordingScenerySink window;
    AirportDirectory directory;

    EXPECT_FALSE(ImportAfd(directory, WorkingFolder(sample.work()), window).complete());

    ASSERT_EQ(window.messages.size(), 1u);
    const std::string& text = window.messages[0].text;
    EXPECT_EQ(text.rfind("Wine could not start ", 0), 0u) << text;
    EXPECT_NE(text.find("Import has failed, and sccache.txt was not changed."), std::string::npos)
        << text;
    EXPECT_EQ(window.statusText, "Not Inmported.");
    EXPECT_EQ(ReadFile(sample.work() / "sccache.txt"), "an earlier cache");
    EXPECT_EQ(directory.airportIndex().size(), 0u);
}

// With Wine's debugger in the way, the exit code of a crashed tool is now and
// again 0, hence several crashes.
TEST_F(WineTools, ADecompilerThatCrashesUnderWineFailsTheImportEveryTimeAndLosesNothing) {
    SampleInPrefix sample;
    const std::string original = ReadFile(sample.trafficFile());
    // The user's files of an earlier run, which a failed import gives back.
    WriteFile(sample.work() / "Aircraft.txt", "AC#1,A,\"Earlier\"\r\n");
    WriteFile(sample.work() / "FlightPlans.txt", "AC#1,N1,100%,24Hr,IFR\r\n");
    for (int run = 1; run <= 10; ++run) {
        // A host path this time, to a 64-bit and a 32-bit build in turn.
        const int bits = run % 2 == 0 ? 32 : 64;
        WriteFile(
            sample.work() / "tools.cfg",
            "tdecompiler=" + session().windowsTool("crashing_tool.exe", bits).string() + "\r\n");
        RecordingTrafficWindow window;
        ImportedTraffic records;
        records.flightPlans.push_back({"AC#7,OLD", "AC#7", {{"OLD"}}});

        EXPECT_FALSE(ImportTrafficInto(window, WorkingFolder(sample.work()), records).complete())
            << "run " << run;

        // Wine's own report of the crash is what the tool printed last.
        const Lines messages = Describe(window.messages);
        ASSERT_EQ(messages.size(), 1u) << "run " << run;
        EXPECT_TRUE(
            messages[0].starts_with("error|Velmora|Cannot find the files after "
                                    "decompilation. Import has failed. The traffic "
                                    "decompiler ended with status 5; its last lines:\n"))
            << "run " << run << ": " << messages[0];
        EXPECT_EQ(window.statusText, "Import Failed");
        EXPECT_TRUE(records.flightPlans.empty());
        EXPECT_TRUE(records.trafficAircraft.empty());
        // What it left half written was not taken for traffic, and is gone.
        EXPECT_EQ(ReadFile(sample.work() / "Aircraft.txt"), "AC#1,A,\"Earlier\"\r\n");
        EXPECT_EQ(ReadFile(sample.work() / "FlightPlans.txt"), "AC#1,N1,100%,24Hr,IFR\r\n");
        EXPECT_FALSE(fs::exists(sample.work() / "Aircraft.txt.before-import"));
        EXPECT_EQ(ReadFile(sample.trafficFile()), original);
        EXPECT_FALSE(fs::exists(sample.backupFile()));
    }
    EXPECT_TRUE(NothingExtracted());
}

// The whole program as a user runs it on a real installation: the batch
// program, all three tools named in tools.cfg, every stage through Wine, with
// the tools' 64-bit builds and with their 32-bit ones, as the originals are.
// The folders are named on the command line: the prefix --prefix names must
// reach Wine without a WINEPREFIX to inherit.
TEST_F(WineTools, TheBatchProgramGivesWithTheOriginalToolsWhatItGivesWithTheCarriedOnes) {
    const std::vector<std::string> arguments = {"--seed=2002", "--compile", "--quiet"};
    const char* const outputs[] = {"report.txt", "sccache.txt", "Aircraft.txt", "FlightPlans.txt"};
    ProgramRun carried;
    Lines carriedOutputs;
    std::string carriedTraffic;
    {
        SampleInPrefix sample;
        carried = RunProgram("velmora-cli", arguments, sample.work(), session().prefix());
        ASSERT_EQ(carried.exitCode, 0) << carried.err;
        for (const char* name : outputs) {
            carriedOutputs.push_back(ReadFile(sample.work() / name));
        }
        carriedTraffic = ReadFile(sample.trafficFile());
    }
    ASSERT_TRUE(NothingExtracted());

    for (const int bits : {64, 32}) {
        SampleInPrefix sample;
        const std::string original = ReadFile(sample.trafficFile());
        WriteFile(sample.work() / "tools.cfg",
                  "scdis=" + InstallInPrefix("scdis.exe", "scdis.exe", bits) + "\r\ntcompiler=" +
                      InstallInPrefix("tcompiler.exe", "TCompiler.exe", bits) + "\r\ntdecompiler=" +
                      InstallInPrefix("tdecompiler.exe", "TDecompiler.exe", bits) + "\r\n");
        std::vector<std::string> named = arguments;
        named.insert(named.end(),
                     {"--work", sample.work().string(), "--prefix", session().prefix().string()});
        TempDir elsewhere;
        ScopedEnv noPrefix("WINEPREFIX", std::nullopt);
        const ProgramRun run = RunProgram("velmora-cli", named, elsewhere.path(), std::nullopt);

        ASSERT_EQ(run.exitCode, 0) << bits << "-bit tools\n" << run.err;
        EXPECT_TRUE(fs::is_empty(elsewhere.path()));
        EXPECT_EQ(run.out, carried.out) << bits << "-bit tools";
        EXPECT_EQ(run.err, carried.err) << bits << "-bit tools";
        for (size_t i = 0; i < carriedOutputs.size(); ++i) {
            EXPECT_TRUE(SameBytes(ReadFile(sample.work() / outputs[i]), carriedOutputs[i]))
                << bits << "-bit tools, " << outputs[i];
        }
        EXPECT_NE(carriedTraffic, original) << "the generation changed the traffic";
        EXPECT_TRUE(SameBytes(ReadFile(sample.trafficFile()), carriedTraffic))
            << bits << "-bit tools";
        EXPECT_TRUE(SameBytes(ReadFile(sample.backupFile()), original)) << bits << "-bit tools";

        // What the Windows compiler replaced is kept beside the backup, and
        // goes back in place of what it wrote.
        const fs::path previous = sample.backupFile().parent_path() / "PREVIOUS_TRAFFIC.BGL";
        EXPECT_TRUE(SameBytes(ReadFile(previous), original)) << bits << "-bit tools";
        const ProgramRun restored =
            RunProgram("velmora-cli",
                       {"--restore=previous", "--work", sample.work().string(), "--prefix",
                        session().prefix().string()},
                       elsewhere.path(), std::nullopt);
        EXPECT_EQ(restored.exitCode, 0) << restored.err;
        EXPECT_TRUE(SameBytes(ReadFile(sample.trafficFile()), original)) << bits << "-bit tools";
    }
    EXPECT_TRUE(NothingExtracted());
}

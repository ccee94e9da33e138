// The carried tools run as real processes, in a working folder of their own,
// on a Wine-style prefix holding the simulator's files.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <set>

#include "tests/support/programs.h"
#include "tests/support/test_support.h"
#include "tests/support/wine_prefix.h"
#include "tests/tools/traffic_fixture.h"
#include "tools/formats/afd_file.h"
#include "tools/formats/traffic_compiler.h"

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

using testing_support::RunProgram;
using ToolRun = testing_support::ProgramRun;

std::set<std::string> Entries(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// The simulator registered at C:\FS2002, with the tools run in its work folder.
class SimulatorPrefix : public testing_support::SimulatorPrefix {
  public:
    fs::path trafficFile() const { return trafficFolder() / "traffic.bgl"; }

    ToolRun Run(const std::string& tool, const std::vector<std::string>& arguments = {"/np"},
                const std::string& input = "") const {
        return RunProgram(tool, arguments, work(), prefix(), input);
    }
};

std::string CompiledSample() {
    std::string bytes;
    std::vector<std::string> errors;
    EXPECT_TRUE(CompileTrafficText(SampleTrafficText(), bytes, errors));
    return bytes;
}

AfdFile SampleDirectory() {
    AfdFile file;
    file.airports = {{17, "KSEA", 47.449667, -122.309333, 433},
                     {18, "KBFI", 47.53, -122.301944, 21}};
    file.names = {{AfdLevel::Region, 1, "North America"},
                  {AfdLevel::Country, 2, "United States"},
                  {AfdLevel::City, 4, "Seattle"},
                  {AfdLevel::Airport, 17, "Seattle-Tacoma International Airport"},
                  {AfdLevel::Airport, 18, "Boeing Field"}};
    return file;
}

struct FileIdentity {
    ino_t inode = 0;
    struct timespec modified {};
    std::string bytes;
};

FileIdentity Identify(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return {info.st_ino, info.st_mtim, ReadFile(path)};
}

void ExpectUnchanged(const FileIdentity& before, const fs::path& path) {
    FileIdentity after = Identify(path);
    EXPECT_EQ(after.inode, before.inode);
    EXPECT_EQ(after.modified.tv_sec, before.modified.tv_sec);
    EXPECT_EQ(after.modified.tv_nsec, before.modified.tv_nsec);
    EXPECT_EQ(after.bytes, before.bytes);
}

}  // namespace

TEST(ToolPrograms, VersionNamesEachTool) {
    TempDir work;
    for (std::string tool : {"scdis", "tcompiler", "tdecompiler"}) {
        ToolRun run = RunProgram(tool, {"--version"}, work.path(), work / "no-prefix");
        EXPECT_EQ(run.exitCode, 0) << tool;
        EXPECT_EQ(run.out.substr(0, tool.size() + 1), tool + " ") << run.out;
    }
    EXPECT_TRUE(Entries(work.path()).empty());
}

TEST(Scdis, WritesTheSceneryTextOfAHostPath) {
    TempDir work;
    WriteFile(work / "AFD.bgl", WriteAfdFile(SampleDirectory()));
    ToolRun run = RunProgram("scdis", {"AFD.bgl", "temp.sca"}, work.path(), work / "no-prefix");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadFile(work / "temp.sca"), WriteSceneryText(SampleDirectory()));
    EXPECT_EQ(Entries(work.path()), (std::set<std::string>{"AFD.bgl", "temp.sca"}));
}

TEST(Scdis, ReadsTheWindowsPathTheImportPasses) {
    SimulatorPrefix sim;
    WriteFile(sim.afdFolder() / "AFD_NA.BGL", WriteAfdFile(SampleDirectory()));
    ToolRun run =
        sim.Run("scdis", {"C:\\FS2002\\SCENEDB\\AFDFILES\\SCENERY\\afd_na.bgl", "temp.sca"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadFile(sim.work() / "temp.sca"), WriteSceneryText(SampleDirectory()));
}

TEST(Scdis, LeavesNoOutputForABadFile) {
    // The simulator's own files are told apart from damaged files of this format.
    const std::string notThisFormat =
        "scdis: AFD.bgl: not an airport directory file that Velmora's own scdis reads: it reads "
        "the format of docs/formats.md, not the simulator's own files; tools.cfg can name the "
        "original scdis to read those\n";
    const std::string good = WriteAfdFile(SampleDirectory());
    std::string wrongVersion = good;
    wrongVersion[4] = 9;
    std::string lengthPastEnd = good;
    lengthPastEnd[good.size() - 13] = static_cast<char>(0x7F);  // the last name's length
    const struct {
        const char* what;
        std::optional<std::string> bytes;  // nullopt: no input file at all
        std::string reason;
    } cases[] = {
        {"missing", std::nullopt, "scdis: cannot find AFD.bgl\n"},
        {"empty", "", notThisFormat},
        {"another format", "\x01\x02\x92\x19" + good.substr(4), notThisFormat},
        {"wrong version", wrongVersion,
         "scdis: AFD.bgl: format version 9 is not supported (expected 1)\n"},
        {"truncated", good.substr(0, 60),
         "scdis: AFD.bgl: header gives a size of " + std::to_string(good.size()) +
             " bytes, the file has 60\n"},
        {"length past the end", lengthPastEnd,
         "scdis: AFD.bgl: name entry 5 of 5 (offset " + std::to_string(good.size() - 19) +
             ") runs past the end of the file\n"},
    };
    for (const auto& c : cases) {
        TempDir work;
        if (c.bytes) {
            WriteFile(work / "AFD.bgl", *c.bytes);
        }
        // An output of an earlier run must not pass for this one's.
        WriteFile(work / "temp.sca", "Container( APT 1 )\r\n");
        ToolRun run = RunProgram("scdis", {"AFD.bgl", "temp.sca"}, work.path(), work / "none");
        EXPECT_EQ(run.exitCode, 1) << c.what;
        EXPECT_EQ(run.err, c.reason) << c.what;
        EXPECT_FALSE(fs::exists(work / "temp.sca")) << c.what;
        EXPECT_EQ(Entries(work.path()).size(), c.bytes ? 1u : 0u) << c.what;
    }
}

// The import hands scdis every entry of the AFD folder that is not a folder,
// so a named pipe called *.bgl must be refused, not waited on for a writer.
TEST(Scdis, RefusesAnInputThatIsNotAFile) {
    TempDir work;
    ASSERT_EQ(mkfifo((work / "PIPE.bgl").c_str(), 0600), 0);
    fs::create_directory(work / "FOLDER.bgl");
    for (const char* input : {"PIPE.bgl", "FOLDER.bgl"}) {
        WriteFile(work / "temp.sca", "Container( APT 1 )\r\n");
        ToolRun run = RunProgram("scdis", {input, "temp.sca"}, work.path(), work / "none");
        EXPECT_EQ(run.exitCode, 1) << input;
        EXPECT_EQ(run.err.rfind(std::string("scdis: cannot read ") + input + ": ", 0), 0u)
            << run.err;
        EXPECT_FALSE(fs::exists(work / "temp.sca")) << input;
    }
}

TEST(TrafficTools, EndAfterTheRootMessageWithoutASimulator) {
    TempDir folder;
    fs::create_directories(folder / "prefix");
    fs::create_directories(folder / "work");
    for (const char* tool : {"tcompiler", "tdecompiler"}) {
        // Text files of an earlier run: the compiler leaves them, but the
        // decompiler's caller would take them for this run's output.
        WriteFile(folder / "work" / "Aircraft.txt", "AC#1,440,\"Old\"\r\n");
        WriteFile(folder / "work" / "FlightPlans.txt",
                  "AC#1,N1,100%,24Hr,IFR,06:30,08:45,350,F,1,X\r\n");
        ToolRun run = RunProgram(tool, {"/np"}, folder / "work", folder / "prefix");
        EXPECT_EQ(run.exitCode, 1) << tool;
        EXPECT_NE(run.err.find("Cannot find FS2002 root folder (2)"), std::string::npos) << run.err;
        const std::set<std::string> left =
            std::string(tool) == "tcompiler"
                ? std::set<std::string>{"Aircraft.txt", "FlightPlans.txt"}
                : std::set<std::string>{};
        EXPECT_EQ(Entries(folder / "work"), left) << tool;
    }
}

TEST(TrafficTools, DecompileThenCompileGivesTheSameFilesByteForByte) {
    SimulatorPrefix sim;
    const std::string traffic = CompiledSample();
    WriteFile(sim.trafficFile(), traffic);

    ToolRun decompiled = sim.Run("tdecompiler");
    ASSERT_EQ(decompiled.exitCode, 0) << decompiled.err;
    const TrafficTextFiles expected = SampleTrafficText();
    EXPECT_EQ(ReadFile(sim.work() / "Aircraft.txt"), expected.aircraft);
    EXPECT_EQ(ReadFile(sim.work() / "FlightPlans.txt"), expected.flightPlans);
    EXPECT_EQ(ReadFile(sim.work() / "Airports.txt"), expected.airports);
    EXPECT_EQ(Entries(sim.work()),
              (std::set<std::string>{"Aircraft.txt", "Airports.txt", "FlightPlans.txt"}));

    ToolRun compiled = sim.Run("tcompiler");
    ASSERT_EQ(compiled.exitCode, 0) << compiled.err;
    EXPECT_EQ(ReadFile(sim.trafficFile()), traffic);
    // The simulator's own spelling of the name stays; nothing is left beside it.
    EXPECT_EQ(Entries(sim.trafficFolder()), std::set<std::string>{"traffic.bgl"});
}

TEST(TrafficTools, CompilerBuildsTheTrafficTheGenerationWrote) {
    SimulatorPrefix sim;
    WriteFile(sim.trafficFile(), CompiledSample());
    ASSERT_EQ(sim.Run("tdecompiler").exitCode, 0);
    // New aircraft and rewritten plans, with bare line feeds.
    WriteFile(sim.work() / "Aircraft.txt",
              "AC#1,440,\"Velmora 737 \"Blue\"\"\nAC#10,120,\"Caravan\"\nAC#2,250,\"Dash\"\n");
    WriteFile(sim.work() / "FlightPlans.txt",
              "AC#2,N737VM,100%,24Hr,IFR,06:30,@08:45,350,F,1203,KSFO,10:00,12:15:30,330,F,1204,"
              "KSEA\nAC#10,N208VM,25%,WEEK,VFR,6/23:00,0/00:30,95,r,5,KPDX,1/08:00,1/09:30,95,f,6,"
              "KSEA\n");

    // A simulator folder without a traffic file gets one.
    fs::remove(sim.trafficFile());

    ToolRun compiled = sim.Run("tcompiler");
    ASSERT_EQ(compiled.exitCode, 0) << compiled.err;
    EXPECT_EQ(Entries(sim.trafficFolder()), std::set<std::string>{"TRAFFIC.BGL"});
    ASSERT_EQ(sim.Run("tdecompiler").exitCode, 0);
    EXPECT_EQ(
        ReadFile(sim.work() / "Aircraft.txt"),
        "AC#1,440,\"Velmora 737 \"Blue\"\"\r\nAC#10,120,\"Caravan\"\r\nAC#2,250,\"Dash\"\r\n");
    EXPECT_EQ(ReadFile(sim.work() / "FlightPlans.txt"),
              "AC#2,N737VM,100%,24Hr,IFR,06:30,@08:45,350,F,1203,KSFO,10:00,12:15:30,330,F,1204,"
              "KSEA\r\nAC#10,N208VM,25%,WEEK,VFR,6/23:00,0/00:30,95,r,5,KPDX,1/08:00,1/09:30,95,f,"
              "6,KSEA\r\n");
}

TEST(TrafficTools, CompilerLeavesTheTrafficFileAloneOnBadText) {
    SimulatorPrefix sim;
    WriteFile(sim.trafficFile(), CompiledSample());
    ASSERT_EQ(sim.Run("tdecompiler").exitCode, 0);
    const FileIdentity before = Identify(sim.trafficFile());

    std::string plans = ReadFile(sim.work() / "FlightPlans.txt");
    WriteFile(sim.work() / "FlightPlans.txt",
              plans +
                  "AC#9,N1,100%,24Hr,IFR,06:30,08:45,350,F,1,KSEA\r\n"
                  "AC#1,N1,100%,24Hr,IFR,06:30,08:45,350,F,1,KXXX\r\n");
    ToolRun bad = sim.Run("tcompiler");
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_EQ(bad.err,
              "FlightPlans.txt line 6: aircraft AC#9 is not in Aircraft.txt\n"
              "FlightPlans.txt line 7: leg 1: destination \"KXXX\" is not in Airports.txt\n"
              "tcompiler: 2 errors, the traffic file was not changed\n");
    ExpectUnchanged(before, sim.trafficFile());

    WriteFile(sim.work() / "FlightPlans.txt", plans);
    fs::remove(sim.work() / "Airports.txt");
    ToolRun missing = sim.Run("tcompiler");
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err,
              "tcompiler: Airports.txt is missing from the working folder\n"
              "tcompiler: the traffic file was not changed\n");
    ExpectUnchanged(before, sim.trafficFile());
    EXPECT_EQ(Entries(sim.trafficFolder()), std::set<std::string>{"traffic.bgl"});
}

TEST(TrafficTools, DecompilerLeavesNoTextFilesWhenTheTrafficFileIsBad) {
    const std::string good = CompiledSample();
    const struct {
        const char* what;
        std::optional<std::string> bytes;
        std::string reason;
    } cases[] = {
        {"missing", std::nullopt,
         "tdecompiler: cannot find the traffic file "
         "C:\\FS2002\\SCENEDB\\ATC\\SCENERY\\TRAFFIC.BGL\n"},
        {"truncated", good.substr(0, good.size() / 2),
         "tdecompiler: C:\\FS2002\\SCENEDB\\ATC\\SCENERY\\TRAFFIC.BGL: header gives a size of " +
             std::to_string(good.size()) + " bytes, the file has " +
             std::to_string(good.size() / 2) + "\n"},
        {"an airport directory file", WriteAfdFile(SampleDirectory()),
         "tdecompiler: C:\\FS2002\\SCENEDB\\ATC\\SCENERY\\TRAFFIC.BGL: not a traffic file that "
         "Velmora's own tdecompiler reads: it reads the format of docs/formats.md, not the "
         "simulator's own traffic file; tools.cfg can name the original traffic tools to read "
         "it. The traffic file was not changed\n"},
    };
    for (const auto& c : cases) {
        SimulatorPrefix sim;
        if (c.bytes) {
            WriteFile(sim.trafficFile(), *c.bytes);
        }
        // Files of an earlier run would pass for this one's output.
        WriteFile(sim.work() / "Aircraft.txt", "AC#1,440,\"Old\"\r\n");
        WriteFile(sim.work() / "flightplans.txt",
                  "AC#1,N1,100%,24Hr,IFR,06:30,08:45,350,F,1,X\r\n");
        WriteFile(sim.work() / "air_nat.cfg", "kept\r\n");
        ToolRun run = sim.Run("tdecompiler");
        EXPECT_EQ(run.exitCode, 1) << c.what;
        EXPECT_EQ(run.err, c.reason) << c.what;
        EXPECT_EQ(Entries(sim.work()), std::set<std::string>{"air_nat.cfg"}) << c.what;
        if (c.bytes) {
            EXPECT_EQ(ReadFile(sim.trafficFile()), *c.bytes) << c.what;
        }
    }
}

TEST(TrafficTools, TextFileNamesAreMatchedWithoutRegardToCase) {
    SimulatorPrefix sim;
    WriteFile(sim.trafficFile(), CompiledSample());
    ASSERT_EQ(sim.Run("tdecompiler").exitCode, 0);
    // A writer that spells the name in lower case leaves a second, newer file.
    std::string aircraft = ReadFile(sim.work() / "Aircraft.txt");
    WriteFile(sim.work() / "aircraft.txt", aircraft + "AC#99,300,\"Newer\"\r\n");
    struct timespec times[2] = {{0, UTIME_OMIT}, {1, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (sim.work() / "Aircraft.txt").c_str(), times, 0), 0);

    ASSERT_EQ(sim.Run("tcompiler").exitCode, 0);
    ASSERT_EQ(sim.Run("tdecompiler").exitCode, 0);
    EXPECT_EQ(ReadFile(sim.work() / "Aircraft.txt"), aircraft + "AC#99,300,\"Newer\"\r\n");
    EXPECT_EQ(Entries(sim.work()),
              (std::set<std::string>{"Aircraft.txt", "Airports.txt", "FlightPlans.txt"}));
}

TEST(TrafficTools, WaitForAKeyUnlessToldNotTo) {
    SimulatorPrefix sim;
    WriteFile(sim.trafficFile(), CompiledSample());
    const std::string prompt = "Press Enter to continue . . .\n";
    for (const char* tool : {"tdecompiler", "tcompiler"}) {
        ToolRun pausing = sim.Run(tool, {}, "\n");
        EXPECT_EQ(pausing.exitCode, 0) << tool << pausing.err;
        ASSERT_GE(pausing.out.size(), prompt.size());
        EXPECT_EQ(pausing.out.substr(pausing.out.size() - prompt.size()), prompt);
        // The end of standard input counts as the key.
        EXPECT_EQ(sim.Run(tool, {}, "").exitCode, 0) << tool;
        EXPECT_EQ(sim.Run(tool, {"/NP"}).out.find("Press Enter"), std::string::npos) << tool;
    }
}

// The carried tools run as real processes, in a working folder of their own,
// on a Wine-style prefix holding the simulator's files.

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <optional>
#include <set>

#include "tests/support/file_size_limit.h"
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

using testing_support::FileSizeLimit;

namespace {

using testing_support::RunProgram;
using ToolRun = testing_support::ProgramRun;

// Lists one level of a folder by bare name, dot files and subfolders included, so a leftover such
// as ".temp.sca.Ab12Cd" makes an exact comparison fail. The set makes the order in which the file
// system returns entries irrelevant. A folder that does not exist makes the iterator throw, which
// fails the test.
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
    using testing_support::SimulatorPrefix::SimulatorPrefix;

    // Spelled in lower case on purpose of comparison: the tools name this file TRAFFIC.BGL in
    // their messages, so tests that use this path also check that they find it whatever its case,
    // and that a rewrite keeps the spelling on the disk.
    fs::path trafficFile() const { return trafficFolder() / "traffic.bgl"; }

    // The default "/np" keeps the traffic tools from waiting for a key at the end. A test that
    // passes an empty argument list gets that wait and has to think about input, which becomes the
    // tool's standard input.
    ToolRun Run(const std::string& tool, const std::vector<std::string>& arguments = {"/np"},
                const std::string& input = "") const {
        return RunProgram(tool, arguments, work(), prefix(), input);
    }
};

// Compiles in this process through the library, not through the tcompiler program, so tests can
// hold the program's output against it. The check is an EXPECT because ASSERT cannot be used in a
// function that returns a value; a failed compile is recorded and the bytes are still returned.
std::string CompiledSample() {
    std::string bytes;
    std::vector<std::string> errors;
    EXPECT_TRUE(CompileTrafficText(SampleTrafficText(), bytes, errors));
    return bytes;
}

// The numbers 17 and 18 tie each airport to its name at the Airport level. Tests count on there
// being five names with "Boeing Field" last: a damaged-file case works out byte offsets from the
// length of that name and expects "entry 5 of 5" in the message.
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

// Three signs of a write, since no single one is enough: a new file renamed over the old one
// changes the inode, a rewrite in place with the same content changes the modification time, and
// the bytes show a change of content.
struct FileIdentity {
    ino_t inode = 0;
    struct timespec modified {};
    std::string bytes;
};

// Reading the file after the stat does not disturb the result, because a read can move only the
// access time, which is not kept here.
FileIdentity Identify(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return {info.st_ino, info.st_mtim, ReadFile(path)};
}

// Call Identify before the run and this after it. It fails even when a tool has put back identical
// content, so it proves that the file was not written rather than that it came out equal. The time
// is compared by its parts because timespec has no equality operator.
void ExpectUnchanged(const FileIdentity& before, const fs::path& path) {
    FileIdentity after = Identify(path);
    EXPECT_EQ(after.inode, before.inode);
    EXPECT_EQ(after.modified.tv_sec, before.modified.tv_sec);
    EXPECT_EQ(after.modified.tv_nsec, before.modified.tv_nsec);
    EXPECT_EQ(after.bytes, before.bytes);
}

// The sample with four hundred more aircraft: text files and a traffic file
// of some ten kilobytes each.
TrafficTextFiles LargeTrafficText() {
    TrafficTextFiles text = SampleTrafficText();
    // The numbers keep four digits from 1000 to 1399, so each added line has 36 bytes and the loop
    // adds 14,400. That takes Aircraft.txt well past the 4096-byte limit under which the tools are
    // run.
    for (int n = 1000; n < 1400; ++n) {
        text.aircraft +=
            "AC#" + std::to_string(n) + ",300,\"Filler aircraft " + std::to_string(n) + "\"\r\n";
    }
    return text;
}

// The hundred added airports, X1000 to X1099, have no names of their own. They are there for bulk:
// the scenery text made from them has to pass the 4096-byte limit, or scdis would succeed where
// the test expects it to fail.
AfdFile LargeDirectory() {
    AfdFile file = SampleDirectory();
    for (int n = 1000; n < 1100; ++n) {
        file.airports.push_back({n, "X" + std::to_string(n), 10.5, 20.25, n});
    }
    return file;
}

// Makes a folder read-only for the life of the guard: for a normal user by
// its permissions, for the superuser, who writes into any folder, by the
// immutable attribute where the file system has it. writable() tells whether
// it failed, as it does for the superuser elsewhere.
class ReadOnlyFolder {
  public:
    // Neither branch reports a failure: if the folder cannot be opened or the attribute cannot be
    // set, the folder simply stays writable. Callers therefore have to ask writable() before they
    // rely on the guard.
    explicit ReadOnlyFolder(const fs::path& folder) : folder_(folder) {
        if (geteuid() != 0) {
            fs::permissions(folder_, fs::perms::owner_write, fs::perm_options::remove);
        } else if (int fd = open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); fd >= 0) {
            int flags = 0;
            if (ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
                // The flags are read first and one bit is added, because the set call replaces the
                // whole word and would otherwise clear the folder's other attributes.
                flags |= FS_IMMUTABLE_FL;
                // Records whether the attribute was really set, not whether it was tried, since
                // the destructor picks its way of undoing from this.
                immutable_ = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
            }
            close(fd);
        }
    }
    // Undoes the guard, without which nothing could delete the folder's entries afterwards.
    // Declare the guard after the object that owns the folder: locals are destroyed in reverse
    // order, so the folder is writable again before its owner goes.
    ~ReadOnlyFolder() {
        if (immutable_) {
            const int fd = open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            int flags = 0;
            ioctl(fd, FS_IOC_GETFLAGS, &flags);
            flags &= ~FS_IMMUTABLE_FL;
            ioctl(fd, FS_IOC_SETFLAGS, &flags);
            close(fd);
        } else {
            // Also reached by the superuser when the attribute could not be set. Adding the
            // owner's write permission then changes nothing if it was there already.
            fs::permissions(folder_, fs::perms::owner_write, fs::perm_options::add);
        }
    }
    // Tries a real creation instead of looking at permission bits, which do not bind the
    // superuser. O_EXCL keeps it from opening a file that is already there, and the probe is
    // removed again so that later listings of the folder do not show it.
    bool writable() const {
        const fs::path probe = folder_ / "probe";
        const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            return false;
        }
        close(fd);
        fs::remove(probe);
        return true;
    }

  private:
    fs::path folder_;
    // True only while the immutable attribute set by the constructor has to be cleared; false
    // means that the destructor restores the permission instead.
    bool immutable_ = false;
};

}  // namespace

// The prefix path names a folder that does not exist, so answering "--version" must not depend on
// a simulator. The empty listing at the end also shows that no run created that folder or left any
// file.
TEST(ToolPrograms, VersionNamesEachTool) {
    TempDir work;
    for (std::string tool : {"scdis", "tcompiler", "tdecompiler"}) {
        ToolRun run = RunProgram(tool, {"--version"}, work.path(), work / "no-prefix");
        EXPECT_EQ(run.exitCode, 0) << tool;
        // Compares the name and the space after it, six characters for "scdis", and leaves the
        // version text open so that a new version does not break the test.
        EXPECT_EQ(run.out.substr(0, tool.size() + 1), tool + " ") << run.out;
    }
    EXPECT_TRUE(Entries(work.path()).empty());
}

// Both names are relative to the working folder and the prefix does not exist, so a plain host
// path has to work without any simulator. The listing of exactly two files shows that no temporary
// file stays behind.
TEST(Scdis, WritesTheSceneryTextOfAHostPath) {
    TempDir work;
    WriteFile(work / "AFD.bgl", WriteAfdFile(SampleDirectory()));
    ToolRun run = RunProgram("scdis", {"AFD.bgl", "temp.sca"}, work.path(), work / "no-prefix");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadFile(work / "temp.sca"), WriteSceneryText(SampleDirectory()));
    EXPECT_EQ(Entries(work.path()), (std::set<std::string>{"AFD.bgl", "temp.sca"}));
}

// The argument differs from the disk in two ways: it is a drive path that has to be mapped into
// the prefix, and it says afd_na.bgl where the file is AFD_NA.BGL. A lookup that respects case
// would not find it on a Linux file system.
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
    // All damaged inputs are derived from this valid file, so each case has one fault and must be
    // refused for that reason. Byte 4 holds the version, directly after the four bytes that the
    // "another format" case replaces.
    const std::string good = WriteAfdFile(SampleDirectory());
    std::string wrongVersion = good;
    wrongVersion[4] = 9;
    std::string lengthPastEnd = good;
    // "Boeing Field" has 12 characters and ends the file, so the byte before its text lies 13 from
    // the end. The value 127 reaches far past the 12 bytes that follow. The entry itself starts 19
    // from the end, which is the offset the expected message gives.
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
    // Each case has a new folder, so an output or temporary file of one case cannot hide a fault
    // in the next.
    for (const auto& c : cases) {
        TempDir work;
        if (c.bytes) {
            WriteFile(work / "AFD.bgl", *c.bytes);
        }
        // An output of an earlier run must not pass for this one's.
        WriteFile(work / "temp.sca", "Container( APT 1 )\r\n");
        ToolRun run = RunProgram("scdis", {"AFD.bgl", "temp.sca"}, work.path(), work / "none");
        // Not 1, which says that the file holds no airports: the import
        // passes over those, and must not over these.
        EXPECT_EQ(run.exitCode, 4) << c.what;
        EXPECT_EQ(run.err, c.reason) << c.what;
        EXPECT_FALSE(fs::exists(work / "temp.sca")) << c.what;
        // Only the input may be left, one entry, or none in the case that never had an input. This
        // catches a temporary file as well as a partial output.
        EXPECT_EQ(Entries(work.path()).size(), c.bytes ? 1u : 0u) << c.what;
    }
}

// The one failure the import may pass over: a good file that names places
// but holds no airports.
TEST(Scdis, SaysApartAFileWithoutAirports) {
    // The file is well formed and holds five names, which separates this result from the damaged
    // files: exit code 1 here, 4 there. The planted temp.sca must still go, because this run has
    // produced no output either.
    TempDir work;
    AfdFile withoutAirports;
    withoutAirports.names = SampleDirectory().names;
    WriteFile(work / "AFD.bgl", WriteAfdFile(withoutAirports));
    WriteFile(work / "temp.sca", "Container( APT 1 )\r\n");
    ToolRun run = RunProgram("scdis", {"AFD.bgl", "temp.sca"}, work.path(), work / "none");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "scdis: AFD.bgl: no airports\n");
    EXPECT_FALSE(fs::exists(work / "temp.sca"));
}

// The import hands scdis every entry of the AFD folder that is not a folder,
// so a named pipe called *.bgl must be refused, not waited on for a writer.
TEST(Scdis, RefusesAnInputThatIsNotAFile) {
    TempDir work;
    // Opening a pipe for reading blocks until somebody opens it for writing, and nobody does here.
    // A tool that opened it in the ordinary way would hang rather than give a wrong answer.
    ASSERT_EQ(mkfifo((work / "PIPE.bgl").c_str(), 0600), 0);
    fs::create_directory(work / "FOLDER.bgl");
    for (const char* input : {"PIPE.bgl", "FOLDER.bgl"}) {
        WriteFile(work / "temp.sca", "Container( APT 1 )\r\n");
        ToolRun run = RunProgram("scdis", {input, "temp.sca"}, work.path(), work / "none");
        EXPECT_EQ(run.exitCode, 4) << input;
        // Searching backwards from position 0 makes this a test of how the message begins. The
        // reason after the colon is left open, as it differs between a pipe and a folder.
        EXPECT_EQ(run.err.rfind(std::string("scdis: cannot read ") + input + ": ", 0), 0u)
            << run.err;
        EXPECT_FALSE(fs::exists(work / "temp.sca")) << input;
    }
}

TEST(TrafficTools, EndAfterTheRootMessageWithoutASimulator) {
    TempDir folder;
    // The prefix exists but is empty, so there is no registry in which the tools could look up the
    // simulator's folder.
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

// Wine writes characters above 127 in the registry as escapes, which read as
// Windows-1252 bytes, while it keeps the folder's name on the disk in UTF-8.
TEST(ToolPrograms, FindTheSimulatorBelowAFolderWithANonAsciiName) {
    // The same letter appears in three forms in this test: the two UTF-8 bytes c3 a9 in the
    // folder's name on the disk, the four characters \xe9 written out in the registry text, and
    // the single byte e9 in the path given to scdis. All three have to lead to one folder.
    SimulatorPrefix sim("C:\\Jeux \xc3\xa9\\FS2002");
    WriteFile(sim.prefix() / "system.reg",
              testing_support::SystemRegWithKey(testing_support::kSimulatorKey,
                                                "\"EXE Path\"=\"C:\\\\Jeux \\xe9\\\\FS2002\"\n"));
    const std::string traffic = CompiledSample();
    WriteFile(sim.trafficFile(), traffic);
    WriteFile(sim.afdFolder() / "AFD_NA.BGL", WriteAfdFile(SampleDirectory()));

    ToolRun decompiled = sim.Run("tdecompiler");
    EXPECT_EQ(decompiled.exitCode, 0) << decompiled.err;
    EXPECT_EQ(ReadFile(sim.work() / "Aircraft.txt"), SampleTrafficText().aircraft);
    ToolRun compiled = sim.Run("tcompiler");
    EXPECT_EQ(compiled.exitCode, 0) << compiled.err;
    EXPECT_EQ(ReadFile(sim.trafficFile()), traffic);
    EXPECT_EQ(Entries(sim.trafficFolder()), std::set<std::string>{"traffic.bgl"});
    ToolRun disassembled = sim.Run(
        "scdis", {"C:\\Jeux \xe9\\FS2002\\SCENEDB\\AFDFILES\\SCENERY\\AFD_NA.BGL", "temp.sca"});
    EXPECT_EQ(disassembled.exitCode, 0) << disassembled.err;
    EXPECT_EQ(ReadFile(sim.work() / "temp.sca"), WriteSceneryText(SampleDirectory()));
}

TEST(ToolPrograms, ReportAFileSizeLimitAndLeaveNoPartialFile) {
    SimulatorPrefix sim;
    const TrafficTextFiles text = LargeTrafficText();
    std::string traffic;
    std::vector<std::string> errors;
    ASSERT_TRUE(CompileTrafficText(text, traffic, errors));
    WriteFile(sim.trafficFile(), traffic);
    WriteFile(sim.work() / "Aircraft.txt", text.aircraft);
    WriteFile(sim.work() / "FlightPlans.txt", text.flightPlans);
    WriteFile(sim.work() / "Airports.txt", text.airports);
    WriteFile(sim.afdFolder() / "AFD_NA.BGL", WriteAfdFile(LargeDirectory()));
    const FileIdentity before = Identify(sim.trafficFile());
    const struct {
        const char* tool;
        std::vector<std::string> arguments;
        std::string message;
        fs::path folder;  // where the output goes, and what is left there
        std::set<std::string> left;
    } cases[] = {
        {"tcompiler",
         {"/np"},
         "tcompiler: cannot write " + fs::canonical(sim.trafficFile()).string() +
             ": File too large; the traffic file was not changed\n",
         sim.trafficFolder(),
         {"traffic.bgl"}},
        // Run after the compiler, whose text files it must remove.
        {"tdecompiler",
         {"/np"},
         "tdecompiler: cannot write Aircraft.txt: File too large\n",
         sim.work(),
         {}},
        {"scdis",
         {"C:\\FS2002\\SCENEDB\\AFDFILES\\SCENERY\\AFD_NA.BGL", "temp.sca"},
         "scdis: cannot write temp.sca: File too large\n",
         sim.work(),
         {}},
    };
    for (const auto& c : cases) {
        ToolRun run;
        {
            // Linux answers a write past the size limit with the signal SIGXFSZ, which by default
            // ends the process. The "File too large" messages expected below can come only from a
            // tool that outlives that signal and sees the failed write. The inner block ends the
            // limit before the checks run.
            FileSizeLimit limit(4096, FileSizeLimit::Past::EndTheProcess);
            run = sim.Run(c.tool, c.arguments);
        }
        // scdis tells an output it cannot write from an input without airports.
        EXPECT_EQ(run.exitCode, std::string(c.tool) == "scdis" ? 3 : 1) << c.tool;
        EXPECT_EQ(run.err, c.message) << c.tool;
        EXPECT_EQ(Entries(c.folder), c.left) << c.tool;
    }
    ExpectUnchanged(before, sim.trafficFile());
}

// A run killed outright leaves its temporary file; the next run of the same
// tool removes those of the files it writes, and nothing else.
TEST(ToolPrograms, RemoveTheStaleTemporaryFilesOfTheirOwnOutput) {
    SimulatorPrefix sim;
    WriteFile(sim.trafficFile(), CompiledSample());
    WriteFile(sim.afdFolder() / "AFD_NA.BGL", WriteAfdFile(SampleDirectory()));
    const fs::path traffic = sim.trafficFolder();
    const fs::path work = sim.work();
    // The names that go have a dot, the output's name in any case, another dot and six letters or
    // digits. The near misses each break one part: "Ab12C" has five characters, "Ab-2Cd" a hyphen,
    // one has ".old" after it, one lacks the leading dot, and others belong to files the tools do
    // not write in that folder.
    const struct {
        fs::path path;
        const char* removedBy;  // null: stays
    } planted[] = {
        {traffic / ".TRAFFIC.BGL.Ab12Cd", "tcompiler"},
        {traffic / ".traffic.bgl.x9Y8z7", "tcompiler"},
        {traffic / ".TRAFFIC.BGL.Ab12C", nullptr},
        {traffic / ".TRAFFIC.BGL.Ab12Cd.old", nullptr},
        {traffic / ".TRAFFIC.BGL.Ab-2Cd", nullptr},
        {traffic / "TRAFFIC.BGL.Ab12Cd", nullptr},
        {traffic / ".AFD_NA.BGL.Ab12Cd", nullptr},
        {traffic / ".TRAFFIC.BGL.Held01", nullptr},  // a writer still at work holds it
        {work / ".Aircraft.txt.Ab12Cd", "tdecompiler"},
        {work / ".FlightPlans.txt.Ab12Cd", "tdecompiler"},
        {work / ".Airports.txt.Ab12Cd", "tdecompiler"},
        {work / ".air_nat.cfg.Ab12Cd", nullptr},
        {work / ".temp.sca.Ab12Cd", "scdis"},
        {work / ".Aircraft.txt.Ab12Cd.sca", nullptr},
    };
    for (const auto& p : planted) {
        WriteFile(p.path, "partial");
    }
    // These two names fit the pattern in full, so only their kind can save them: a folder and a
    // link are not temporary files. The link points nowhere, which is why it is checked with
    // is_symlink further down; exists follows links and would report it as gone.
    fs::create_directory(traffic / ".TRAFFIC.BGL.Dir123");
    fs::create_symlink("../missing", traffic / ".TRAFFIC.BGL.Lnk123");
    // The lock belongs to this open descriptor and is held until the close after the loop. That
    // stands in for a writer at work during all three runs, so a tool that tries for the lock from
    // its own process does not get it.
    const int held = open((traffic / ".TRAFFIC.BGL.Held01").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(flock(held, LOCK_EX), 0);

    std::set<std::string> runs;
    for (const auto& [tool, arguments] :
         std::vector<std::pair<std::string, std::vector<std::string>>>{
             {"tcompiler", {"/np"}},
             {"tdecompiler", {"/np"}},
             {"scdis", {"C:\\FS2002\\SCENEDB\\AFDFILES\\SCENERY\\AFD_NA.BGL", "temp.sca"}}}) {
        // The compiler fails for want of text files; it cleans up all the same.
        const ToolRun run = sim.Run(tool, arguments);
        EXPECT_EQ(run.exitCode, tool == "tcompiler" ? 1 : 0) << tool << run.err;
        runs.insert(tool);
        for (const auto& p : planted) {
            const bool removed = p.removedBy && runs.count(p.removedBy);
            EXPECT_EQ(fs::exists(p.path), !removed) << tool << ": " << p.path.filename();
        }
    }
    close(held);
    EXPECT_TRUE(fs::is_directory(traffic / ".TRAFFIC.BGL.Dir123"));
    EXPECT_TRUE(fs::is_symlink(traffic / ".TRAFFIC.BGL.Lnk123"));
}

// The callers take the presence of the output for success, so files of an
// earlier run that a failed run cannot remove are named as not its own.
TEST(ToolPrograms, SayThatEarlierOutputsStayInAReadOnlyFolder) {
    SimulatorPrefix sim;
    WriteFile(sim.trafficFile(), CompiledSample());
    WriteFile(sim.afdFolder() / "AFD_NA.BGL", WriteAfdFile(SampleDirectory()));
    WriteFile(sim.work() / "Aircraft.txt", "AC#1,440,\"Old\"\r\n");
    WriteFile(sim.work() / "flightplans.txt", "AC#1,N1,100%,24Hr,IFR,06:30,08:45,350,F,1,X\r\n");
    WriteFile(sim.work() / "temp.sca", "Container( APT 1 )\r\n");
    const std::set<std::string> earlier = Entries(sim.work());
    const struct {
        const char* tool;
        std::vector<std::string> arguments;
        std::string note;
    } cases[] = {
        {"tdecompiler",
         {"/np"},
         "tdecompiler: the Aircraft.txt and flightplans.txt of an earlier run are still there and "
         "are not this run's output\n"},
        {"scdis",
         {"C:\\FS2002\\SCENEDB\\AFDFILES\\SCENERY\\AFD_NA.BGL", "temp.sca"},
         "scdis: the temp.sca of an earlier run is still there and is not this run's output\n"},
    };
    // Set up only after the earlier outputs are written and listed, since nothing can be added or
    // removed from here on. Being declared after sim, it is undone before sim is destroyed.
    ReadOnlyFolder readOnly(sim.work());
    if (readOnly.writable()) {
        GTEST_SKIP() << "the superuser writes into any folder, and this file system has no "
                        "immutable attribute to stop it";
    }
    for (const auto& c : cases) {
        const ToolRun run = sim.Run(c.tool, c.arguments);
        // scdis tells an output it cannot write from an input without airports.
        EXPECT_EQ(run.exitCode, std::string(c.tool) == "scdis" ? 3 : 1) << c.tool;
        const std::string failure = std::string(c.tool) + ": cannot create a temporary file in .: ";
        // The start and the end of the message are checked apart because the system's reason
        // between them varies: a missing permission and an immutable folder give different errors.
        // The count of two line feeds makes sure nothing else is printed.
        EXPECT_EQ(run.err.substr(0, failure.size()), failure) << run.err;
        // Stops the test if the message is too short, because the unsigned subtraction in the next
        // line would wrap round and substr would throw.
        ASSERT_GE(run.err.size(), c.note.size()) << run.err;
        EXPECT_EQ(run.err.substr(run.err.size() - c.note.size()), c.note) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 2) << run.err;
        // The listing must equal the earlier one, so the names in the note really are still there
        // and no temporary file was added.
        EXPECT_EQ(Entries(sim.work()), earlier) << c.tool;
    }
}

// Runs that fail before they write leave an earlier output behind a link,
// which they do not remove (only the link would go), and say so.
TEST(ToolPrograms, SayThatAnEarlierOutputBehindALinkStays) {
    const std::string trafficFile = "C:\\FS2002\\SCENEDB\\ATC\\SCENERY\\TRAFFIC.BGL";
    // In the case without a simulator the note about the earlier output comes before the root
    // folder message, while in the others it follows the error. The texts are compared whole, so
    // this order is part of what is checked.
    const struct {
        const char* what;
        const char* tool;
        std::vector<std::string> arguments;
        const char* output;
        bool registered;
        std::string err;
    } cases[] = {
        {"no traffic file",
         "tdecompiler",
         {"/np"},
         "Aircraft.txt",
         true,
         "tdecompiler: cannot find the traffic file " + trafficFile +
             "\ntdecompiler: the Aircraft.txt of an earlier run is still there and is not this "
             "run's output\n"},
        {"no simulator",
         "tdecompiler",
         {"/np"},
         "FlightPlans.txt",
         false,
         "tdecompiler: the FlightPlans.txt of an earlier run is still there and is not this run's "
         "output\nVelmora (error): Cannot find FS2002 root folder (2)\n"},
        {"no input",
         "scdis",
         {"AFD.bgl", "temp.sca"},
         "temp.sca",
         true,
         "scdis: cannot find AFD.bgl\nscdis: the temp.sca of an earlier run is still there and "
         "is not this run's output\n"},
    };
    for (const auto& c : cases) {
        SimulatorPrefix sim;
        if (!c.registered) {
            // Without system.reg the prefix no longer registers a simulator, although its folders
            // are still in place.
            fs::remove(sim.prefix() / "system.reg");
        }
        WriteFile(sim.work() / "shared" / c.output, "from an earlier run\r\n");
        // The target is relative and is resolved from the link's own folder, so it leads to the
        // copy in "shared" below the working folder.
        fs::create_symlink(fs::path("shared") / c.output, sim.work() / c.output);
        const ToolRun run = sim.Run(c.tool, c.arguments);
        EXPECT_EQ(run.exitCode, std::string(c.tool) == "scdis" ? 4 : 1) << c.what;
        EXPECT_EQ(run.err, c.err) << c.what;
        // Reads through the link, so it fails if the link was removed as well as if the file
        // behind it was deleted, emptied or rewritten.
        EXPECT_EQ(ReadFile(sim.work() / c.output), "from an earlier run\r\n") << c.what;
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
    // The two plans cover the forms that could get lost on the way: a time marked with @, a time
    // with seconds, day numbers before the hour, both IFR and VFR, and the letters F, r and f.
    WriteFile(sim.work() / "FlightPlans.txt",
              "AC#2,N737VM,100%,24Hr,IFR,06:30,@08:45,350,F,1203,KSFO,10:00,12:15:30,330,F,1204,"
              "KSEA\nAC#10,N208VM,25%,WEEK,VFR,6/23:00,0/00:30,95,r,5,KPDX,1/08:00,1/09:30,95,f,6,"
              "KSEA\n");

    // A simulator folder without a traffic file gets one.
    fs::remove(sim.trafficFile());

    ToolRun compiled = sim.Run("tcompiler");
    ASSERT_EQ(compiled.exitCode, 0) << compiled.err;
    // With no existing file whose spelling could be kept, the new one gets the upper-case name.
    EXPECT_EQ(Entries(sim.trafficFolder()), std::set<std::string>{"TRAFFIC.BGL"});
    ASSERT_EQ(sim.Run("tdecompiler").exitCode, 0);
    // The text comes back with its order kept, AC#10 still before AC#2, and with the inner quotes
    // of "Blue" intact. Only the line ends change, from bare line feeds to CR LF.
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

    // Text that is no traffic text at all: checking stops, and says so.
    const std::string aircraft = ReadFile(sim.work() / "Aircraft.txt");
    std::string garbageLines;
    for (int n = 0; n < 100000; ++n) {
        garbageLines += "x\n";
    }
    WriteFile(sim.work() / "Aircraft.txt", garbageLines);
    ToolRun garbage = sim.Run("tcompiler");
    EXPECT_EQ(garbage.exitCode, 1);
    const std::string summary =
        "tcompiler: more than 100 errors, the traffic file was not changed\n";
    // Guards the subtraction below, which would wrap round on a shorter message. Only the end is
    // compared, as the errors listed before the summary are not of interest here.
    ASSERT_GE(garbage.err.size(), summary.size());
    EXPECT_EQ(garbage.err.substr(garbage.err.size() - summary.size()), summary);
    ExpectUnchanged(before, sim.trafficFile());
    // Puts the good text back, as the next lines do with the plans, so that the missing
    // Airports.txt is the only fault left for the last run.
    WriteFile(sim.work() / "Aircraft.txt", aircraft);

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
    // The third case is a valid file of the wrong kind, so it has to be told apart by its content
    // and not by damage. The truncated case is cut to half, and the message must give both the
    // size in the header and the size found.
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
    // The first entry leaves the access time alone; the second sets the modification time to one
    // second after the epoch. Both files were written moments apart, and without this a coarse
    // clock could give them equal times and leave it open which is newer.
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
        // An empty argument list leaves out "/np", and the single line feed answers the prompt.
        // The prompt must be the last thing printed, after any other output.
        ToolRun pausing = sim.Run(tool, {}, "\n");
        EXPECT_EQ(pausing.exitCode, 0) << tool << pausing.err;
        ASSERT_GE(pausing.out.size(), prompt.size());
        EXPECT_EQ(pausing.out.substr(pausing.out.size() - prompt.size()), prompt);
        // The end of standard input counts as the key.
        EXPECT_EQ(sim.Run(tool, {}, "").exitCode, 0) << tool;
        // The switch is given in upper case here, so its case must not matter either.
        EXPECT_EQ(sim.Run(tool, {"/NP"}).out.find("Press Enter"), std::string::npos) << tool;
    }
}

#include "traffic/traffic_copy_check.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <vector>

#include "simulator/carried_tools.h"
#include "simulator/file_io.h"
#include "simulator/run_command.h"
#include "simulator/traffic_file_names.h"

namespace fs = std::filesystem;

#ifndef _WIN32
namespace {

// Backslashes are escaped twice, once for C++ and once for Wine's registry format: the path is
// C:\\FS2002 in the file and C:\FS2002 when read. It must name the folder FillScratch creates
// under drive_c.
std::string ScratchRegistry() {
    return "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n"
           "[Software\\\\Microsoft\\\\Microsoft Games\\\\Flight Simulator\\\\8.0] 0\n"
           "\"EXE Path\"=\"C:\\\\FS2002\"\n";
}

// A folder made for one check and removed with everything in it.
class ScratchFolder {
  public:
    explicit ScratchFolder(const fs::path& parent) {
        std::string pattern = (parent / (std::string(kScratchFolderStart) + "XXXXXX")).string();
        // mkdtemp overwrites the six X's in place, so the pattern has to be a writable string. On
        // failure path_ stays empty, which the caller tests and the destructor skips.
        if (::mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
    }
    ~ScratchFolder() {
        std::error_code error;
        if (!path_.empty()) {
            fs::remove_all(path_, error);
        }
    }
    // Two owners of one path would remove the folder while the other still used it.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

// The scratch prefix with the copy as its simulator's traffic file, and an
// empty working folder for the decompiler's text files.
bool FillScratch(const fs::path& scratch, const std::string& bytes, std::string& reason) {
    // Each step runs only while this is clear, so the first failure skips the rest and is the one
    // reported.
    std::error_code error;
    const fs::path prefix = scratch / "prefix";
    const fs::path atc = prefix / "drive_c" / "FS2002" / "SCENEDB" / "ATC" / "SCENERY";
    fs::create_directories(atc, error);
    if (!error) {
        fs::create_directories(prefix / "dosdevices", error);
    }
    if (!error) {
        // The target is relative to the link's own folder, so C: leads to drive_c of this prefix.
        fs::create_symlink("../drive_c", prefix / "dosdevices" / "c:", error);
    }
    if (!error) {
        fs::create_directory(scratch / "work", error);
    }
    if (error) {
        reason = "cannot prepare a scratch folder in " + scratch.string() + ": " + error.message();
        return false;
    }
    return WriteFileAtomically(prefix / "system.reg", ScratchRegistry(), reason) &&
           WriteFileAtomically(atc / "TRAFFIC.BGL", bytes, reason);
}

}  // namespace
#endif

bool ReadTrafficCopy(const fs::path& copy, std::string& bytes, std::string& reason) {
    std::error_code statusError;
    // Looks at the name itself: a status that followed links would let a link to a regular file
    // pass the checks below.
    const fs::file_status named = fs::symlink_status(copy, statusError);
    if (statusError) {
        reason = std::strerror(statusError.value());
        return false;
    }
    if (fs::is_symlink(named)) {
        std::error_code error;
        reason = "it is a symbolic link (to " + fs::read_symlink(copy, error).string() +
                 "), and only a copy kept there itself is put back";
        return false;
    }
    if (!fs::is_regular_file(named)) {
        reason = fs::is_directory(named) ? "it is a folder" : "it is not a regular file";
        return false;
    }
    if (!ReadWholeFile(copy, bytes, reason)) {
        return false;
    }
    if (bytes.empty()) {
        reason = "it is empty";
        return false;
    }
    return true;
}

#ifdef _WIN32
// The carried decompiler of the Windows build finds its input through the
// machine's registry, which cannot be pointed at a copy for one run: the
// copy is not tried, as for an original decompiler.
bool TrafficDecompilerReads(const std::string&, const ToolConfig&, const WorkingFolder&,
                            std::string&) {
    return true;
}
#else
bool TrafficDecompilerReads(const std::string& bytes, const ToolConfig& tools,
                            const WorkingFolder& folder, std::string& reason) {
    if (tools.tools.count(kToolTrafficDecompiler) != 0) {
        return true;
    }
    PreparedTool decompiler;
    if (!PrepareTool(kToolTrafficDecompiler, tools, folder, decompiler, reason)) {
        return false;
    }
    // The extracted tool sits in the run's private folder, which goes with the
    // run, and with a killed run's next one.
    const std::vector<std::string> parts = SplitCommandLine(decompiler.command());
    if (parts.empty() || parts[0].empty()) {
        reason = "the traffic decompiler could not be extracted";
        return false;
    }
    // Declared before anything is written, so each later return removes the folder.
    const ScratchFolder scratch{fs::path(parts[0]).parent_path()};
    if (scratch.path().empty()) {
        reason = "cannot make a scratch folder beside " + parts[0] + ": " + std::strerror(errno);
        return false;
    }
    if (!FillScratch(scratch.path(), bytes, reason)) {
        return false;
    }
    const fs::path work = scratch.path() / "work";
    int exitCode = 0;
    // env sets the prefix for this one command and leaves the program's own environment alone. The
    // whole assignment is quoted so that a path with spaces stays one argument.
    const std::string line = "env " +
                             QuoteArgument("WINEPREFIX=" + (scratch.path() / "prefix").string()) +
                             " " + decompiler.command() + " /np";
    if (!RunCommand(line, RunMode::WaitForEnd, Console::Hidden, exitCode, work)) {
        reason = "the traffic decompiler could not be started";
        return false;
    }
    std::error_code error;
    // An exit code of 0 is not enough: with only one of the two text files written, the copy is
    // refused with "status 0". The folder started empty, so files found here come from this run.
    if (exitCode != 0 || !fs::is_regular_file(work / kAircraftFileName, error) ||
        !fs::is_regular_file(work / kFlightPlansFileName, error)) {
        reason = "the traffic decompiler does not read it as a traffic file (status " +
                 std::to_string(exitCode) + ")";
        return false;
    }
    return true;
}
#endif

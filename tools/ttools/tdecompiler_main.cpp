// tdecompiler: turns the simulator's traffic file into Aircraft.txt,
// FlightPlans.txt and Airports.txt in the working folder.
//
//   tdecompiler /np
//
// The caller takes the presence of Aircraft.txt and FlightPlans.txt as the
// sign of success, so a failed run leaves none of the three files: older ones
// are removed before the work starts, and the new ones are renamed into place
// only when all three are written.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "simulator/file_io.h"
#include "simulator/host_path.h"
#include "simulator/message_presenter.h"
#include "simulator/process_exit.h"
#include "tools/formats/traffic_compiler.h"
#include "tools/formats/traffic_file.h"
#include "tools/ttools/ttools_common.h"

namespace fs = std::filesystem;

namespace {

const char* const kTextFiles[] = {kAircraftFileName, kFlightPlansFileName, kAirportsFileName};

// Every spelling of the three names: on the simulator's platform they are one
// file, which this run either replaces or must not leave behind. After a
// successful run only the exact names stay.
void RemoveTextFiles(bool keepExactNames) {
    for (const char* name : kTextFiles) {
        for (const fs::path& path : FindIgnoringCase(fs::path(), name)) {
            std::error_code error;
            if (!(keepExactNames && path.filename() == name) &&
                fs::is_regular_file(fs::symlink_status(path, error))) {
                fs::remove(path, error);
            }
        }
    }
}

// Text files that outlive RemoveTextFiles(false) (in a read-only folder, or
// links to files elsewhere) would pass for this run's output, so a failed run
// names them.
void SayWhatAnEarlierRunLeft() {
    std::vector<std::string> left;
    for (const char* name : kTextFiles) {
        for (const fs::path& path : FindIgnoringCase(fs::path(), name)) {
            std::error_code error;
            if (fs::is_regular_file(path, error)) {
                left.push_back(path.filename().string());
            }
        }
    }
    if (left.empty()) {
        return;
    }
    std::string names = left.front();
    for (size_t i = 1; i < left.size(); ++i) {
        names += (i + 1 == left.size() ? " and " : ", ") + left[i];
    }
    const char* verb = left.size() == 1 ? "is" : "are";
    std::fprintf(stderr,
                 "tdecompiler: the %s of an earlier run %s still there and %s not this run's "
                 "output\n",
                 names.c_str(), verb, verb);
}

int Fail(const ToolOptions& options, const std::string& message) {
    std::fprintf(stderr, "tdecompiler: %s\n", message.c_str());
    RemoveTextFiles(false);
    SayWhatAnEarlierRunLeft();
    return FinishTool(options, 1);
}

}  // namespace

int main(int argc, char** argv) {
    FailWritesPastFileSizeLimit();
    ToolOptions options = ParseToolOptions(argc, argv);
    if (int exitCode = 0; AnswerVersionOrUsage("tdecompiler", options, exitCode)) {
        return exitCode;
    }

    // Without a registered simulator the tool ends at once (below), not
    // through Fail, so files of an earlier run go before the lookup.
    RemoveTextFiles(false);
    for (const char* name : kTextFiles) {
        RemoveStaleTemporaryFiles(name);
    }
    std::string windowsPath;
    if (std::string message; !TrafficFileWindowsPath(windowsPath, message)) {
        SayWhatAnEarlierRunLeft();
        // The message and status the programs running the tool read.
        ShowMessageWithoutOwner(message, kProductName, MessageIcon::Error);
        EndProcess(1);
    }
    const fs::path hostPath = ResolveHostPath(windowsPath);
    std::error_code error;
    if (hostPath.empty() || !fs::is_regular_file(hostPath, error)) {
        return Fail(options, "cannot find the traffic file " + windowsPath);
    }
    std::string bytes;
    std::string reason;
    if (!ReadWholeFile(hostPath, bytes, reason)) {
        return Fail(options, reason);
    }
    TrafficTextFiles text;
    if (!DecompileTrafficFile(bytes, text, reason)) {
        // The simulator's own traffic file is not of this format; the user
        // needs to hear that rather than what is wrong with its first bytes.
        if (!HasTrafficFileMark(bytes)) {
            reason =
                "not a traffic file that Velmora's own tdecompiler reads: it reads the "
                "format of docs/formats.md, not the simulator's own traffic file; tools.cfg "
                "can name the original traffic tools to read it. The traffic file was not "
                "changed";
        }
        return Fail(options, windowsPath + ": " + reason);
    }

    const std::string* contents[] = {&text.aircraft, &text.flightPlans, &text.airports};
    std::vector<std::unique_ptr<StagedFile>> staged;
    for (size_t i = 0; i < 3; ++i) {
        staged.push_back(std::make_unique<StagedFile>(kTextFiles[i]));
        if (!staged.back()->Write(*contents[i], reason)) {
            staged.clear();  // no temporary file waits out the pause in Fail
            return Fail(options, reason);
        }
    }
    for (auto& file : staged) {
        if (!file->Commit(reason)) {
            staged.clear();
            return Fail(options, reason);
        }
    }
    RemoveTextFiles(true);

    TrafficFile file;
    ReadTrafficFile(bytes, file, reason);
    std::printf("tdecompiler: %s: %zu aircraft, %zu airports, %zu flight plans\n",
                windowsPath.c_str(), file.aircraft.size(), file.airports.size(), file.plans.size());
    return FinishTool(options, 0);
}

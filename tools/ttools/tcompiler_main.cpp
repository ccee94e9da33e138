// tcompiler: builds the simulator's traffic file from Aircraft.txt,
// FlightPlans.txt and Airports.txt in the working folder.
//
//   tcompiler /np
//
// Every line is checked first and every bad one reported; the traffic file is
// replaced only when all are good, by renaming a complete new file over it,
// so the simulator always finds either its old file or the whole new one.

#include <cstdio>
#include <filesystem>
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

int Fail(const ToolOptions& options, const std::string& message) {
    std::fprintf(stderr, "tcompiler: %s\n", message.c_str());
    return FinishTool(options, 1);
}

bool ReadTextFile(const char* name, std::string& bytes, std::vector<std::string>& problems) {
    fs::path path = FindTextFile(name);
    if (path.empty()) {
        problems.push_back(std::string(name) + " is missing from the working folder");
        return false;
    }
    if (path.filename() != name) {
        std::printf("tcompiler: reading %s as %s\n", path.string().c_str(), name);
    }
    std::string reason;
    if (!ReadWholeFile(path, bytes, reason)) {
        problems.push_back(reason);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    FailWritesPastFileSizeLimit();
    ToolOptions options = ParseToolOptions(argc, argv);
    if (int exitCode = 0; AnswerVersionOrUsage("tcompiler", options, exitCode)) {
        return exitCode;
    }

    std::string windowsPath;
    if (std::string message; !TrafficFileWindowsPath(windowsPath, message)) {
        // The message and status the programs running the tool read.
        ShowMessageWithoutOwner(message, kProductName, MessageIcon::Error);
        EndProcess(1);
    }
    const fs::path hostPath = ResolveHostPath(windowsPath);
    std::error_code error;
    if (hostPath.empty() || !fs::is_directory(hostPath.parent_path(), error)) {
        return Fail(options, "cannot find the folder of the traffic file " + windowsPath);
    }
    RemoveStaleTemporaryFiles(hostPath);

    TrafficTextFiles text;
    std::vector<std::string> problems;
    ReadTextFile(kAircraftFileName, text.aircraft, problems);
    ReadTextFile(kFlightPlansFileName, text.flightPlans, problems);
    ReadTextFile(kAirportsFileName, text.airports, problems);
    if (!problems.empty()) {
        for (const std::string& problem : problems) {
            std::fprintf(stderr, "tcompiler: %s\n", problem.c_str());
        }
        return Fail(options, "the traffic file was not changed");
    }
    std::string bytes;
    std::vector<std::string> errors;
    if (!CompileTrafficText(text, bytes, errors)) {
        for (const std::string& line : errors) {
            std::fprintf(stderr, "%s\n", line.c_str());
        }
        const std::string count = errors.size() > kMaxCompileErrors
                                      ? "more than " + std::to_string(kMaxCompileErrors)
                                      : std::to_string(errors.size());
        return Fail(options, count + (errors.size() == 1 ? " error" : " errors") +
                                 ", the traffic file was not changed");
    }

    std::string reason;
    if (!WriteFileAtomically(hostPath, bytes, reason)) {
        return Fail(options, reason + "; the traffic file was not changed");
    }

    TrafficFile file;
    ReadTrafficFile(bytes, file, reason);
    std::printf("tcompiler: %s: %zu aircraft, %zu airports, %zu flight plans\n",
                windowsPath.c_str(), file.aircraft.size(), file.airports.size(), file.plans.size());
    return FinishTool(options, 0);
}

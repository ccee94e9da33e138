/*
 * Parses the command line, settles runs that need no work, and locates the traffic file and its
 * text files. The options are parsed first, since AnswerVersionOrUsage and FinishTool both depend
 * on them. Nothing is kept between calls: ToolOptions carries /np from parsing to the final pause.
 */
#include "tools/ttools/ttools_common.h"

#include <cstdio>
#include <system_error>

#include "simulator/ascii_text.h"
#include "simulator/file_io.h"
#include "simulator/simulator_root.h"
#include "tools/formats/traffic_file.h"

namespace fs = std::filesystem;

namespace {

bool IsNoPause(const std::string& argument) {
    return EqualsIgnoringAsciiCase(argument, "/np");
}

}  // namespace

ToolOptions ParseToolOptions(int argc, char** argv) {
    ToolOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (IsNoPause(argument)) {
            options.noPause = true;
        } else if (argument == "--version") {
            options.version = true;
        } else {
            options.unknown.push_back(argument);
        }
    }
    return options;
}

bool AnswerVersionOrUsage(const char* toolName, const ToolOptions& options, int& exitCode) {
    // Tested before the unknown arguments, so "--version x" still prints the version and returns
    // 0, without a pause.
    if (options.version) {
        std::printf("%s %s (traffic format %d)\n", toolName, VELMORA_VERSION,
                    kTrafficFormatVersion);
        exitCode = 0;
        return true;
    }
    if (!options.unknown.empty()) {
        std::fprintf(stderr, "%s: unknown argument %s\nusage: %s [/np]\n", toolName,
                     options.unknown.front().c_str(), toolName);
        exitCode = FinishTool(options, 2);
        return true;
    }
    return false;
}

int FinishTool(const ToolOptions& options, int exitCode) {
    std::fflush(stderr);
    if (!options.noPause) {
        std::printf("Press Enter to continue . . .\n");
        std::fflush(stdout);
        // Reads the whole line; c is an int so that EOF stays distinct from every character and a
        // closed input ends the wait.
        for (int c = std::getchar(); c != '\n' && c != EOF; c = std::getchar()) {
        }
    }
    std::fflush(stdout);
    return exitCode;
}

bool TrafficFileWindowsPath(std::string& path, std::string& message) {
    if (!GetSimulatorRoot(path, message)) {
        return false;
    }
    // The root is joined as it stands: C:\FS2002 gives C:\FS2002\SCENEDB\ATC\SCENERY\TRAFFIC.BGL.
    path += "\\SCENEDB\\ATC\\SCENERY\\TRAFFIC.BGL";
    return true;
}

fs::path FindTextFile(const std::string& name) {
    std::vector<fs::path> found = FindIgnoringCase(fs::path(), name);
    fs::path newest;
    fs::file_time_type newestTime = fs::file_time_type::min();
    for (const fs::path& candidate : found) {
        std::error_code error;
        // A candidate whose time cannot be read is passed over; if that happens to all, the result
        // is empty, as with no match.
        fs::file_time_type time = fs::last_write_time(candidate, error);
        // The exact name comes first, so it wins a tie.
        if (!error && (newest.empty() || time > newestTime)) {
            newest = candidate;
            newestTime = time;
        }
    }
    return newest;
}

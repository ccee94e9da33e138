// scdis: turns one airport directory file of the simulator's AFD folder into
// SCASM text.
//
//   scdis "C:\FS2002\SCENEDB\AFDFILES\SCENERY\AFD_NA.bgl" temp.sca
//
// The caller judges success only by the output file, so on any failure no
// output file is left behind, not even an older one under the same name.
// Exit status 1 says that this input is an airport directory file without
// airports; 4 that it could not be read or is not such a file (the
// simulator's own among them); 3 that the output could not be written, which
// no other input would change. The import tells these apart: only the first
// may pass for a file that adds nothing.

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "simulator/carried_tools.h"
#include "simulator/file_io.h"
#include "simulator/host_path.h"
#include "simulator/process_exit.h"
#include "tools/formats/afd_file.h"

namespace fs = std::filesystem;

namespace {

int Fail(const fs::path& output, const std::string& message, int exitCode = kScdisInputFailed) {
    std::fprintf(stderr, "scdis: %s\n", message.c_str());
    std::error_code error;
    if (fs::is_regular_file(fs::symlink_status(output, error))) {
        fs::remove(output, error);
    }
    // Still there (a read-only folder, a link to a file elsewhere), it would
    // pass for this run's output.
    if (fs::is_regular_file(output, error)) {
        std::fprintf(stderr,
                     "scdis: the %s of an earlier run is still there and is not this run's "
                     "output\n",
                     output.string().c_str());
    }
    return exitCode;
}

}  // namespace

int main(int argc, char** argv) {
    FailWritesPastFileSizeLimit();
    if (argc == 2 && std::string(argv[1]) == "--version") {
        std::printf("scdis %s (airport directory format %d)\n", VELMORA_VERSION, kAfdFormatVersion);
        return 0;
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: scdis <airport directory file> <output file>\n");
        return 2;
    }
    const std::string input = argv[1];
    const fs::path output = argv[2];

    // The program passes the Windows path of the simulator's file; a host path
    // also works, which is what a person at a terminal types.
    std::error_code error;
    fs::path source = input;
    if (!fs::exists(source, error)) {
        source = ResolveHostPath(input);
        if (source.empty() || !fs::exists(source, error)) {
            return Fail(output, "cannot find " + input);
        }
    }
    if (fs::equivalent(source, output, error)) {
        std::fprintf(stderr, "scdis: the output file would replace the input file\n");
        return 2;
    }
    RemoveStaleTemporaryFiles(output);
    std::string bytes;
    std::string reason;
    if (!ReadWholeFile(source, bytes, reason)) {
        return Fail(output, reason);
    }
    AfdFile file;
    if (!ReadAfdFile(bytes, file, reason)) {
        // The simulator's own files are not of this format; the user needs to
        // hear that rather than what is wrong with their first bytes.
        if (!HasAfdFileMark(bytes)) {
            reason =
                "not an airport directory file that Velmora's own scdis reads: it reads the "
                "format of docs/formats.md, not the simulator's own files; tools.cfg can "
                "name the original scdis to read those";
        }
        return Fail(output, input + ": " + reason);
    }
    if (file.airports.empty()) {
        return Fail(output, input + ": no airports", kScdisNoAirports);
    }
    if (!WriteFileAtomically(output, WriteSceneryText(file), reason)) {
        return Fail(output, reason, kScdisOutputFailed);
    }
    std::printf("scdis: %s: %zu airports, %zu names\n", input.c_str(), file.airports.size(),
                file.names.size());
    return 0;
}

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include <cstdio>
#include <string>
#include <vector>

#include "app/batch_run.h"
#include "app/cli_options.h"
#include "app/start_folders.h"
#include "app/version.h"
#include "simulator/interrupts.h"
#include "simulator/process_exit.h"
#include "simulator/simulator_root.h"

// The batch program: the four stages of the desktop program, run in order in
// the working folder, for scripts and for regenerating after every livery.
int main(int argc, char** argv) {
#ifdef _WIN32
    // What the program says is the same bytes as on Linux, for the scripts
    // that read it: the C runtime would make every line feed CR LF.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    CliOptions options;
    std::string error;
    if (!ParseCliOptions(arguments, options, error)) {
        std::fprintf(stderr, "velmora-cli: %s\n%s", error.c_str(), kCliUsage);
        return kExitUsage;
    }
    if (options.help) {
        std::fputs(kCliHelp, stdout);
        return kExitComplete;
    }
    if (options.version) {
        std::printf("velmora-cli %s\n", kVersion);
        return kExitComplete;
    }
    // Written as the message boxes of a run are, which a script already reads.
    const std::optional<std::filesystem::path> folder =
        SettleStartFolders(options.folders, {}, error);
    if (!folder) {
        std::fprintf(stderr, "Velmora: error: %s\n", error.c_str());
        return kExitNotFound;
    }
    SetRootLookupAdvice("Name another with --prefix DIR.");
    FailWritesPastFileSizeLimit();
    InstallInterruptHandling();
    return RunBatch(options, WorkingFolder(*folder));
}

#include "simulator/process_exit.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Kept here rather than with atexit alone: EndProcess ends by _Exit, which
// skips atexit, and an interrupt ends by its signal.
std::vector<void (*)()> cleanups;
bool cleanedUp = false;

}  // namespace

void AddExitCleanup(void (*cleanup)()) {
    if (cleanups.empty()) {
        std::atexit(RunExitCleanups);
    }
    cleanups.push_back(cleanup);
}

void RunExitCleanups() {
    if (cleanedUp) {
        return;
    }
    cleanedUp = true;
    for (auto it = cleanups.rbegin(); it != cleanups.rend(); ++it) {
        (*it)();
    }
}

[[noreturn]] void EndProcess(int exitCode) {
    RunExitCleanups();
    // Ending at once means no destructors and no window teardown, but what
    // has been printed so far must still reach the terminal.
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

void FailWritesPastFileSizeLimit() {
#ifdef SIGXFSZ  // not on Windows, which has no such limit
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

#include "simulator/process_exit.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

// Fixed room, filled once at start-up: the cleanups may run from a signal's
// path, where nothing may be allocated.
constexpr int kMaxCleanups = 4;
void (*cleanups[kMaxCleanups])() = {};
std::atomic<int> cleanupCount{0};
std::atomic<bool> cleanedUp{false};

}  // namespace

void AddExitCleanup(void (*cleanup)()) {
    const int index = cleanupCount.load();
    if (index >= kMaxCleanups) {
        return;
    }
    cleanups[index] = cleanup;
    cleanupCount.store(index + 1);
    if (index == 0) {
        std::atexit(RunExitCleanups);
    }
}

void RunExitCleanups() {
    if (cleanedUp.exchange(true)) {
        return;
    }
    for (int i = cleanupCount.load() - 1; i >= 0; --i) {
        cleanups[i]();
    }
}

[[noreturn]] void EndProcess(int exitCode) {
    RunExitCleanups();
    // Ending at once means no destructors and no window teardown, but what
    // has been printed so far must still reach the terminal.
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

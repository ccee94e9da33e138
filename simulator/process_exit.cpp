#include "simulator/process_exit.h"

#include <cstdio>
#include <cstdlib>

[[noreturn]] void EndProcess(int exitCode) {
    // Ending at once means no destructors and no window teardown, but what
    // has been printed so far must still reach the terminal.
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

#include <cstdio>

#include "simulator/simulator_root.h"

// The batch program: works on the same installation as the desktop program,
// with its messages on standard error.
int main() {
    const std::string root = GetSimulatorRoot();
    std::printf("Simulator root folder: %s\n", root.c_str());
    return 0;
}

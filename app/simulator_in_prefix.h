#pragma once

#include <filesystem>
#include <string>

// Where the simulator is in a Wine prefix, as the stages will find it: the
// folder its registry entry names, and that folder on this machine.
struct SimulatorInPrefix {
    std::string root;                  // the Windows path, "C:\FS2002"
    std::filesystem::path hostFolder;  // where that is here
    // Why the stages would find none there, a sentence for the user; empty
    // when they find it.
    std::string problem;

    bool found() const { return problem.empty(); }
};

// Looks in `prefix` without making it the prefix the stages use.
SimulatorInPrefix FindSimulatorIn(const std::filesystem::path& prefix);

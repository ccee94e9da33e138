#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/start_folders.h"
#include "generation/distribution_method.h"

// What the batch program was asked to do; every field's default is what the
// windows do when the user presses the stage buttons in order.
struct CliOptions {
    enum class Scenery { Simulator, Cache };
    enum class Traffic { Simulator, Files };
    enum class Output { Save, Compile, NoSave };
    enum class Restore { None, Original, Previous };

    Scenery scenery = Scenery::Simulator;
    Traffic traffic = Traffic::Simulator;
    DistributionMethod method = DistributionMethod::Evenly;
    std::optional<uint32_t> seed;
    Output output = Output::Save;
    FolderOptions folders;
    bool writeAirlines = false;
    // Print how the installed aircraft cover the traffic after the run.
    bool summary = false;
    // Only put a copy of the simulator's traffic file back, and run nothing.
    Restore restore = Restore::None;
    bool showConsole = false;
    bool quiet = false;
    bool help = false;
    bool version = false;
};

// Reads the arguments after the program name. False with a one-line reason
// for anything it does not know, so a typing error never runs the stages.
bool ParseCliOptions(const std::vector<std::string>& arguments, CliOptions& options,
                     std::string& error);

// The text of --help.
extern const char* const kCliHelp;
// The short text after a usage error.
extern const char* const kCliUsage;

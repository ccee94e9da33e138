#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "simulator/traffic_file_names.h"

// What the two traffic tools share: the command line, the pause at the end,
// the place of the simulator's traffic file and the text files of the working
// folder (named in simulator/traffic_file_names.h).

struct ToolOptions {
    bool noPause = false;  // /np: end without waiting for a key
    bool version = false;  // --version
    std::vector<std::string> unknown;
};

ToolOptions ParseToolOptions(int argc, char** argv);

// Answers --version and refuses unknown arguments, the same for both tools:
// true with the exit code when the tool has nothing more to do.
bool AnswerVersionOrUsage(const char* toolName, const ToolOptions& options, int& exitCode);

// Waits for a key press (a line on standard input; its end counts as a key)
// unless /np was given, then returns `exitCode`.
int FinishTool(const ToolOptions& options, int exitCode);

// The simulator's traffic file, below the root the registry names, in
// `path`; false with the lookup's message when the registry names none.
bool TrafficFileWindowsPath(std::string& path, std::string& message);

// The working-folder file a Windows tool would open under `name`, whose case
// it ignores: the only match, or the most recently written one when several
// names differ only in case. Empty when there is none.
std::filesystem::path FindTextFile(const std::string& name);

#pragma once

// What the Linux and the Windows CheckOriginalTool (original_tool.cpp,
// original_tool_windows.cpp) say alike.

#include <filesystem>
#include <string>

#include "simulator/wine_installation.h"

// Why the file at `host`, a program of `kind`, cannot be a tool at all;
// empty for an x86 or x64 program. A program for another processor is
// refused with `otherProcessorNote` added, what this system says of it.
std::string ProgramKindProblem(WindowsProgramKind kind, const std::filesystem::path& host,
                               const std::string& otherProcessorNote);

// That the tool is a 64-bit program and `system` (the Wine prefix, or this
// Windows) is a 32-bit one, `why` being what shows it.
std::string SixtyFourBitOnThirtyTwoText(const std::string& system, const std::string& why);

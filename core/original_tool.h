#pragma once

#include <filesystem>
#include <string>

// How a tool that tools.cfg names is run: through Wine on Linux
// (original_tool.cpp), as it is on Windows (original_tool_windows.cpp).

// Empty when the Windows program `file`, the line's value, found at `host`,
// can be expected to run as the tool in the working folder `work`; otherwise
// why not and what to do, as the end of a sentence that names the line.
std::string CheckOriginalTool(const std::string& file, const std::filesystem::path& host,
                              const std::filesystem::path& work);

// The start of the command line that runs `file` in the working folder
// `work`, each part quoted; a relative host path is taken from `work`.
std::string OriginalToolCommand(const std::string& file, const std::filesystem::path& work);

// Whether `exitCode`, the status a run of OriginalToolCommand ended with,
// says that the tool never ran at all, and that said as a sentence.
bool OriginalToolStartFailed(int exitCode);
std::string OriginalToolStartFailureText(const std::string& file, int exitCode);

// What a message about a missing file that `file` names adds to say where
// it was looked for: " in the Wine prefix ..." for a Windows path on Linux.
std::string WhereWindowsPathsAre(const std::string& file);

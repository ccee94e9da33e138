#pragma once

#include <string>
#include <string_view>
#include <vector>

// Starts a command line. The line is split into arguments by the Windows
// rules and the program is started directly, never through a shell; a program
// named without a folder is looked up on PATH. "notepad FILE" opens FILE in
// the desktop's text editor. Returns false after the message
// "CreateProcess (%s) failed: 0x%X" when the process cannot be started. With
// `wait`, returns only once the process has ended; its exit code is not read.
bool RunCommand(const std::string& commandLine, bool wait, bool showConsole);

// Splits a command line by the Windows rules (quotes, backslashes).
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

// Quotes one argument so that SplitCommandLine gives it back unchanged.
std::string QuoteArgument(std::string_view argument);

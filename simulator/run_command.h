#pragma once

#include <string>
#include <string_view>
#include <vector>

// Starts a command line and reports whether it could be started.
//
// The line is split into arguments by SplitCommandLine and the program is
// started directly (fork and execve), never through a shell. A program named
// without a folder is looked up on PATH (/bin:/usr/bin when PATH is unset),
// in the parent, so that a missing program is a start failure reported here:
// "CreateProcess (<command line>) failed: 0x<errno>" without an owner window,
// and false. An empty program name (an empty line, or one that begins with a
// blank, such as " /np" built from a failed extraction) is such a failure
// with ENOENT and starts nothing.
//
// The process inherits the working folder and the environment, and standard
// input, output and error; every other descriptor is closed for it.
//
// `showConsole` false: the process reads from and writes to /dev/null, so a
// console tool runs unseen. `showConsole` true: its output is visible. When a
// display is available (DISPLAY or WAYLAND_DISPLAY set) and
// `x-terminal-emulator` is on PATH, the program runs inside a new terminal
// window (`x-terminal-emulator -e <program> <arguments>...`); otherwise it
// writes to the terminal that Velmora itself runs in.
//
// "notepad FILE" (the program named notepad or notepad.exe, in any case)
// stands for the desktop's text editor: `xdg-open` is started on FILE made
// absolute in the working folder, and opens it in the user's preferred
// application. A FILE with a drive letter ("C:\FS2002\...") is a file of the
// Wine prefix and is opened at its host path (ResolveHostPath); when it cannot
// be resolved, that is a start failure (ENOENT). As the Windows editor takes
// the rest of its line as one file name, several arguments after notepad are
// joined with single blanks into one; notepad without a file name is a start
// failure (EINVAL). Build such lines with BuildEditorCommand so that any file
// name survives.
//
// With `wait`, returns only once the process has ended, without a time limit;
// its exit code is not read. Without `wait` the process runs on independently
// and is never left behind as a zombie.
bool RunCommand(const std::string& commandLine, bool wait, bool showConsole);

// The same, and with `wait` the process's exit code in `exitCode` (128 plus
// the signal's number when a signal ended it; 0 without `wait` or when nothing
// was started). A tool that failed must not pass for one that ran: the stages
// that judge a tool by the files it leaves also look at this.
bool RunCommand(const std::string& commandLine, bool wait, bool showConsole, int& exitCode);

// Splits a command line by the rules of the Microsoft C runtime (2008 and
// later), so that lines written for Windows mean the same here:
// - blanks and tabs outside double quotes separate arguments;
// - a double quote starts or ends a quoted part, and is removed;
// - inside a quoted part, two double quotes in a row give one literal quote
//   and the part goes on;
// - 2n backslashes before a double quote give n backslashes, and the quote
//   acts as above; 2n+1 backslashes before a double quote give n backslashes
//   and a literal quote;
// - backslashes anywhere else are taken literally;
// - "" gives an empty argument;
// - a line that begins with a blank or tab has an empty first argument (the
//   program name), as Windows has.
// The program name follows the same rules as the other arguments (Windows
// treats backslashes in it literally), so that QuoteArgument works for it too.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

// Quotes one argument so that SplitCommandLine gives it back unchanged: an
// argument without blanks, tabs or double quotes is returned as it is.
std::string QuoteArgument(std::string_view argument);

// The command line that opens `fileName` in the desktop's text editor.
std::string BuildEditorCommand(std::string_view fileName);

#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Whether RunCommand waits for the program to end.
enum class RunMode { WaitForEnd, Detached };
// Whether the program's output is visible to the user.
enum class Console { Shown, Hidden };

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
// Console::Hidden: the process reads from and writes to /dev/null, so a
// console tool runs unseen. Console::Shown: its output is visible. Waiting
// for it with a ConsoleOutput installed (the desktop program's window), the
// program's standard output and error go through a pipe to that output while
// the run waits for the program itself, and it reads from /dev/null; without
// one (the batch program), or detached, the program writes to the terminal
// that Velmora itself runs in. The program is never handed to a
// terminal emulator: many of them pass their command to a server that is
// already running and return at once, and the run would go on while the tool
// still writes.
//
// RunMode::WaitForEnd returns only once the process has ended, without a
// time limit; its exit code is not read. Such a process never outlives
// Velmora: it is killed (SIGKILL) when Velmora ends, however it ends, even
// by a SIGKILL of its own. A Detached process runs on
// independently and is never left behind as a zombie.
bool RunCommand(const std::string& commandLine, RunMode mode, Console console);

// Where the output of a program run with its console shown goes while the run
// waits for it. Every call comes from the thread that called RunCommand.
class ConsoleOutput {
  public:
    virtual ~ConsoleOutput() = default;
    // The program of `commandLine` has started.
    virtual void Begin(const std::string& commandLine) = 0;
    // Bytes the program wrote to its standard output or error, in the order
    // they arrived; a line may come in several pieces.
    virtual void Write(std::string_view bytes) = 0;
    // Called at least ten times a second while the program runs, so that a
    // window can repaint. It must not start anything that runs commands.
    virtual void Waiting() = 0;
    // The program has ended with `exitCode` (as RunCommand reports it).
    virtual void End(int exitCode) = 0;
};

// Installs `output` for the whole process and returns the one it replaces;
// nullptr sends the output to Velmora's own terminal again.
ConsoleOutput* InstallConsoleOutput(ConsoleOutput* output);

// The same, and when it waits the process's exit code in `exitCode` (128
// plus the signal's number when a signal ended it; 0 when detached or when
// nothing was started). A tool that failed must not pass for one that ran:
// the stages that judge a tool by the files it leaves also look at this.
// The program works in `folder` (the stages pass the working folder); with
// none it works where this process does.
bool RunCommand(const std::string& commandLine, RunMode mode, Console console, int& exitCode,
                const std::filesystem::path& folder = {});

// The most lines of a program's output that RunCommand keeps for a message.
inline constexpr size_t kLastOutputLines = 5;

// The same, and in `lastOutput` the last lines the waited-for program wrote
// to its standard output and error (at most kLastOutputLines, blank ones
// left out, each trimmed, joined with "\n"), for a message that says why it
// failed. With the console hidden they come through a pipe instead of going
// to /dev/null; shown with a ConsoleOutput installed, they are kept besides.
// A program that writes to the terminal Velmora itself runs in (the batch
// program's console) leaves it empty: the user has read them there.
bool RunCommand(const std::string& commandLine, RunMode mode, Console console, int& exitCode,
                std::string& lastOutput, const std::filesystem::path& folder = {});

// A program started without waiting whose end is still of interest: the
// desktop's opener returns at once, and only its exit code tells that it
// found no application for the file.
class WatchedProgram {
  public:
    // A program still running then runs on; nothing is left of it as a
    // zombie once it ends.
    ~WatchedProgram();
    WatchedProgram(const WatchedProgram&) = delete;
    WatchedProgram& operator=(const WatchedProgram&) = delete;

    // Whether the program has ended, without waiting; once it has, its exit
    // code (128 plus the signal's number when a signal ended it).
    bool Ended(int& exitCode);
    // The host path handed to the opener.
    const std::string& editedFile() const { return editedFile_; }

  private:
    friend std::unique_ptr<WatchedProgram> OpenWithDesktop(const std::filesystem::path&);
    WatchedProgram(int processId, std::string editedFile);

    int processId_;
    int exitCode_ = 0;
    std::string editedFile_;
};

// Opens `file` (a host path) in the desktop's preferred application for it:
// `xdg-open FILE`, started without waiting and watched, its console hidden.
// A start failure is said as RunCommand's are, and gives nullptr.
std::unique_ptr<WatchedProgram> OpenWithDesktop(const std::filesystem::path& file);

// What a console shown for a program started while this lives is captioned
// with: the tool's name and what it does ("Traffic decompiler"), rather than
// the temporary executable's path. Empty outside of one. With `command`, the
// start of the command lines that run the tool (a temporary executable's
// quoted path, or wine and the original tool), the console's command line
// names the tool the same way: "Traffic decompiler /np".
class ConsoleCaption {
  public:
    explicit ConsoleCaption(std::string caption, std::string command = {});
    ~ConsoleCaption();
    ConsoleCaption(const ConsoleCaption&) = delete;
    ConsoleCaption& operator=(const ConsoleCaption&) = delete;

    static const std::string& Current();
    // `commandLine` as a console shows it: the caption and the arguments
    // when the line starts with the tool's command, else as it is.
    static std::string ShownCommandLine(const std::string& commandLine);

  private:
    std::string previous_;
    std::string previousCommand_;
};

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

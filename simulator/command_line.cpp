/*
 * Starts command lines as child processes and converts between a command line and its separate
 * arguments. The RunCommand overloads all pass through RunKeepingOutput, which calls StartCommand
 * and shows a message when the start fails. The installed console and the current caption and
 * command are process-wide state. ConsoleCaption swaps the latter two in for its lifetime, so
 * nested objects must end in reverse order of creation. SplitCommandLine and QuoteArgument follow
 * the same backslash and quote rules, so what one quotes the other reads back.
 */
#include "simulator/run_command.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "simulator/ascii_text.h"
#include "simulator/interrupts.h"
#include "simulator/message_presenter.h"
#include "simulator/platform_texts.h"
#include "simulator/run_command_start.h"

namespace {

// Null until something is installed. The pointer is not owned here: nothing in this file deletes
// it.
ConsoleOutput* installedConsole = nullptr;

// A function-local static is built on first use, so a caller running during static initialization
// already finds a constructed string.
std::string& CurrentConsoleCaption() {
    static std::string caption;
    return caption;
}

std::string& CurrentConsoleCommand() {
    static std::string command;
    return command;
}

bool RunKeepingOutput(const std::string& commandLine, RunMode mode, Console console, int& exitCode,
                      std::string* lastOutput, const std::filesystem::path& folder) {
    const bool wait = mode == RunMode::WaitForEnd;
    const bool showConsole = console == Console::Shown;
    // Stays 0 when the start fails or nobody waits, so only the return value tells whether the
    // command started.
    exitCode = 0;
    // The program is on its way out: a tool started now would be one more
    // to end, so it counts as ended by the signal.
    if (const int signalNumber = PendingInterrupt(); signalNumber != 0 && wait) {
        // The shell's convention for a process ended by a signal: SIGINT, number 2, gives 130.
        exitCode = 128 + signalNumber;
        return true;
    }
    int processExit = 0;
    const int error = StartCommand(commandLine, wait, showConsole, processExit, lastOutput, folder);
    if (error == 0) {
        if (wait) {
            exitCode = processExit;
        }
        return true;
    }
    ShowStartFailure(commandLine, error);
    return false;
}

}  // namespace

ConsoleOutput* InstalledConsoleOutput() {
    return installedConsole;
}

void ShowStartFailure(const std::string& commandLine, int error) {
    ShowMessageWithoutOwner(StartFailureText(commandLine, static_cast<unsigned int>(error)),
                            kProductName, MessageIcon::Error);
}

std::string OutputTail::LastLines() const {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < kept_.size()) {
        // Without a further line break find_first_of returns npos, which min cuts to the end of
        // the text. A "\r\n" pair yields an empty line between its two characters, dropped below
        // like any blank line.
        const size_t end = std::min(kept_.find_first_of("\r\n", start), kept_.size());
        std::string_view line(kept_.data() + start, end - start);
        while (!line.empty() && IsSpaceOrTab(line.front())) {
            line.remove_prefix(1);
        }
        while (!line.empty() && IsSpaceOrTab(line.back())) {
            line.remove_suffix(1);
        }
        if (!line.empty()) {
            lines.emplace_back(line.substr(0, kLongestLine));
        }
        start = end + 1;
    }
    std::string last;
    // The comparison comes before the subtraction because size_t would wrap around when there are
    // fewer lines than the limit.
    for (size_t i = lines.size() > kLastOutputLines ? lines.size() - kLastOutputLines : 0;
         i < lines.size(); ++i) {
        last += (last.empty() ? "" : "\n") + lines[i];
    }
    return last;
}

// Returns the previous output so that the caller can put it back afterwards.
ConsoleOutput* InstallConsoleOutput(ConsoleOutput* output) {
    ConsoleOutput* previous = installedConsole;
    installedConsole = output;
    return previous;
}

bool RunCommand(const std::string& commandLine, RunMode mode, Console console) {
    int exitCode = 0;
    return RunCommand(commandLine, mode, console, exitCode);
}

bool RunCommand(const std::string& commandLine, RunMode mode, Console console, int& exitCode,
                const std::filesystem::path& folder) {
    return RunKeepingOutput(commandLine, mode, console, exitCode, nullptr, folder);
}

bool RunCommand(const std::string& commandLine, RunMode mode, Console console, int& exitCode,
                std::string& lastOutput, const std::filesystem::path& folder) {
    // Cleared first, so that a failed start or a pending interrupt does not leave text from an
    // earlier command.
    lastOutput.clear();
    return RunKeepingOutput(commandLine, mode, console, exitCode, &lastOutput, folder);
}

ConsoleCaption::ConsoleCaption(std::string caption, std::string command)
    : previous_(std::exchange(CurrentConsoleCaption(), std::move(caption))),
      previousCommand_(std::exchange(CurrentConsoleCommand(), std::move(command))) {}

ConsoleCaption::~ConsoleCaption() {
    CurrentConsoleCaption() = std::move(previous_);
    CurrentConsoleCommand() = std::move(previousCommand_);
}

const std::string& ConsoleCaption::Current() {
    return CurrentConsoleCaption();
}

std::string ConsoleCaption::ShownCommandLine(const std::string& commandLine) {
    const std::string& command = CurrentConsoleCommand();
    const std::string& caption = CurrentConsoleCaption();
    // Only a command line that begins with the current command is changed: with command "a.exe"
    // and caption "Tool", "a.exe -x" is shown as "Tool -x".
    if (caption.empty() || command.empty() ||
        commandLine.compare(0, command.size(), command) != 0) {
        return commandLine;
    }
    return caption + commandLine.substr(command.size());
}

std::vector<std::string> SplitCommandLine(std::string_view commandLine) {
    std::vector<std::string> arguments;
    const size_t size = commandLine.size();
    // A leading blank ends an empty program name, so " x" gives two arguments, "" and "x".
    if (size > 0 && IsSpaceOrTab(commandLine.front())) {
        arguments.emplace_back();
    }
    size_t i = 0;
    while (true) {
        while (i < size && IsSpaceOrTab(commandLine[i])) {
            ++i;
        }
        if (i == size) {
            return arguments;
        }
        std::string argument;
        bool quoted = false;
        while (i < size && (quoted || !IsSpaceOrTab(commandLine[i]))) {
            const char c = commandLine[i];
            if (c == '\\') {
                size_t backslashes = 0;
                while (i < size && commandLine[i] == '\\') {
                    ++backslashes;
                    ++i;
                }
                // Backslashes are special only before a quote, where each pair gives one. Three
                // and a quote give one backslash and a literal quote; two and a quote give one
                // backslash, and the quote then opens or closes quoting.
                if (i < size && commandLine[i] == '"') {
                    argument.append(backslashes / 2, '\\');
                    if (backslashes % 2 == 1) {
                        argument += '"';
                        ++i;
                    }
                    // After an even number the quote is read as any other.
                } else {
                    argument.append(backslashes, '\\');
                }
            } else if (c == '"') {
                // Inside quotes a doubled quote is one literal quote and quoting goes on: "a""b"
                // reads as a"b.
                if (quoted && i + 1 < size && commandLine[i + 1] == '"') {
                    argument += '"';
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else {
                argument += c;
                ++i;
            }
        }
        // Also reached with an empty string, so "" counts as an argument. An unclosed quote runs
        // to the end of the line.
        arguments.push_back(std::move(argument));
    }
}

std::string QuoteArgument(std::string_view argument) {
    // An empty argument needs quotes, or it would vanish between the blanks around it.
    if (!argument.empty() && argument.find_first_of(" \t\"") == std::string_view::npos) {
        return std::string(argument);
    }
    std::string quoted = "\"";
    size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            // Every backslash before a quote is doubled, and one more makes
            // the quote itself literal.
            quoted.append(2 * backslashes + 1, '\\');
        } else {
            // Backslashes before an ordinary character are copied as they are: C:\my dir becomes
            // "C:\my dir".
            quoted.append(backslashes, '\\');
        }
        quoted += c;
        backslashes = 0;
    }
    // Before the closing quote they are doubled too, so it still closes.
    quoted.append(2 * backslashes, '\\');
    quoted += '"';
    return quoted;
}

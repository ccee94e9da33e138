#pragma once

// What the two halves of the process runner share: run_command.cpp starts
// programs with fork and execve, run_command_windows.cpp with CreateProcess;
// command_line.cpp holds the rest, the same on both.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "simulator/run_command.h"

// Starts the program of `commandLine`, waiting for it when `wait`, its
// console shown or hidden; 0 once it has started (and with `wait` ended, its
// exit code in `exitCode`), else the error that kept it from starting, for
// the start failure message. `lastOutput` as RunCommand takes it; `folder`
// empty: where this process works.
int StartCommand(const std::string& commandLine, bool wait, bool showConsole, int& exitCode,
                 std::string* lastOutput, const std::filesystem::path& folder);

// The output InstallConsoleOutput installed, or nullptr.
ConsoleOutput* InstalledConsoleOutput();

// "CreateProcess (<command line>) failed: 0x<error>", without an owner.
void ShowStartFailure(const std::string& commandLine, int error);

// Hands a program's output on to the console shown for it, if any, and keeps
// its end, for a message that says why the program failed.
class OutputTail final : public ConsoleOutput {
  public:
    explicit OutputTail(ConsoleOutput* shown) : shown_(shown) {}

    void Begin(const std::string& commandLine) override {
        if (shown_) {
            shown_->Begin(commandLine);
        }
    }
    void Write(std::string_view bytes) override {
        if (shown_) {
            shown_->Write(bytes);
        }
        kept_.append(bytes);
        if (kept_.size() > kKeptBytes) {
            kept_.erase(0, kept_.size() - kKeptBytes);
        }
    }
    void Waiting() override {
        if (shown_) {
            shown_->Waiting();
        }
    }
    void End(int exitCode) override {
        if (shown_) {
            shown_->End(exitCode);
        }
    }

    std::string LastLines() const;

  private:
    // Enough for the last lines of any tool's output.
    static constexpr size_t kKeptBytes = 8192;
    static constexpr size_t kLongestLine = 200;
    ConsoleOutput* shown_;
    std::string kept_;
};

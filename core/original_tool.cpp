#include "core/original_tool.h"
#include "core/original_tool_internal.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string_view>
#include <system_error>

#include "simulator/host_path.h"
#include "simulator/run_command.h"
#include "simulator/simulator_root.h"
#include "simulator/wine_installation.h"

namespace fs = std::filesystem;

namespace {

// `text` as one word of a shell command line, quoted only when it must be:
// the user pastes the command into a terminal.
std::string ShellWord(const std::string& text) {
    const bool plain = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) ||
               std::string_view("/._-+:,=@%").find(c) != std::string_view::npos;
    });
    if (plain) {
        return text;
    }
    std::string quoted = "'";
    for (char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// What to do about a folder that no drive of the prefix reaches.
std::string AddADrive(const fs::path& prefix, const fs::path& folder) {
    std::string remedy =
        "add a drive for " + folder.string() + " (or a folder above it) in winecfg";
    if (const char letter = FreeDriveLetter(prefix)) {
        remedy += ", or link one: ln -s " + ShellWord(folder.string()) + " " +
                  ShellWord((prefix / "dosdevices" / (std::string(1, letter) + ":")).string());
    }
    return remedy;
}

constexpr const char* kNamesWindowsCannotHold =
    "one of the characters \" * ? < > | \\ or a control character, or a name that ends in a "
    "blank or a dot";

// Wine takes a Windows path of its prefix as it is, and a host path when it
// is absolute; a relative one is taken from the working folder, where the
// tool starts.
std::string WineArgument(const std::string& file, const fs::path& work) {
    return HasDriveLetter(file) ? file : (work / file).string();
}

// Wine hands a tool's unhandled exception to its debugger, and the crashed
// tool's exit code is then now and again 0 instead of the exception's (a race
// in Wine 8): the stage would take what the tool left half written for its
// output. Without the debugger the exit code is always the exception's, and
// Wine still says on the console what happened. The user's own overrides
// stay, this one last.
std::string WithoutWineDebugger() {
    const char* overrides = std::getenv("WINEDLLOVERRIDES");
    return std::string("WINEDLLOVERRIDES=") +
           (overrides && *overrides ? std::string(overrides) + ";" : "") + "winedbg.exe=d";
}

}  // namespace

// Empty when Wine can be expected to start the Windows program at `host` in
// the working folder: what can be known without running it. A run that went
// wrong in any of these ways would look like a tool that ran and failed, or
// worse, like one that succeeded (see simulator/wine_installation.h).
std::string CheckOriginalTool(const std::string& file, const fs::path& host, const fs::path& work) {
    const WindowsProgramKind kind = ReadWindowsProgramKind(host);
    if (std::string problem = ProgramKindProblem(kind, host, ", which Wine does not run here");
        !problem.empty()) {
        return problem;
    }
    const WineProgram wine = FindWineProgram();
    if (wine.path.empty()) {
        return wine.fromWine
                   ? "the tool runs through Wine, and the WINE environment variable names \"" +
                         wine.name +
                         "\", which is not a program that can be run; set WINE to the wine "
                         "program, or unset it to use wine from PATH."
                   : "the tool runs through Wine, and there is no wine program on PATH; install "
                     "Wine (Debian: apt-get install wine), or name the wine program in the WINE "
                     "environment variable.";
    }
    const fs::path prefix = WinePrefix();
    if (kind == WindowsProgramKind::X64 && ReadPrefixArch(prefix) == PrefixArch::Win32) {
        return SixtyFourBitOnThirtyTwoText("the Wine prefix " + prefix.string(),
                                           " (#arch=win32 in its system.reg)");
    }
    if (kind == WindowsProgramKind::X86 && FindWine32Support(wine.path) == Wine32Support::No) {
        return "it is a 32-bit Windows program, and this Wine (" + wine.path.string() +
               ") runs only 64-bit programs; install 32-bit Wine (Debian: dpkg "
               "--add-architecture i386, apt-get update, apt-get install wine32:i386).";
    }
    char drive = 0;
    if (!HasDriveLetter(file)) {
        const fs::path folder = host.parent_path();
        switch (FindWineReach(prefix, host, drive)) {
            case WineReach::NoDrive:
                return "no drive of the Wine prefix " + prefix.string() + " reaches " +
                       folder.string() +
                       ", so Wine may not start the tool; put it in the prefix (below " +
                       (prefix / "drive_c").string() + ", named C:\\...), or " +
                       AddADrive(prefix, folder) + ".";
            case WineReach::BadName:
                return "Wine cannot name the file " + host.string() +
                       " for a Windows program, as its path holds " + kNamesWindowsCannotHold +
                       "; put the tool in a folder without these.";
            case WineReach::Reached:
            case WineReach::NoDrivesYet:
                break;
        }
    }
    switch (FindWineReach(prefix, work, drive)) {
        case WineReach::NoDrive:
            return "Wine would start the tool elsewhere than in the working folder " +
                   work.string() + ", which no drive of the Wine prefix " + prefix.string() +
                   " reaches; " + AddADrive(prefix, work) + ".";
        case WineReach::BadName:
            return "Wine would start the tool elsewhere than in the working folder " +
                   work.string() + ", as its path holds " + kNamesWindowsCannotHold +
                   ", which no Windows path can hold; work in a folder without these.";
        case WineReach::Reached:
        case WineReach::NoDrivesYet:
            break;
    }
    return std::string();
}

std::string OriginalToolCommand(const std::string& file, const fs::path& work) {
    return "env " + QuoteArgument(WithoutWineDebugger()) + " " +
           QuoteArgument(FindWineProgram().name) + " " + QuoteArgument(WineArgument(file, work));
}

bool OriginalToolStartFailed(int exitCode) {
    return IsWineLoaderFailure(exitCode) || exitCode == 126 || exitCode == 127;
}

std::string OriginalToolStartFailureText(const std::string& file, int exitCode) {
    std::string reason = WineLoaderFailureReason(exitCode);
    if (reason.empty()) {
        reason = exitCode == 126 ? "the wine program cannot be run" : "there is no wine program";
    }
    return "Wine could not start " + file + ": " + reason + " (status " + std::to_string(exitCode) +
           ").";
}

std::string WhereWindowsPathsAre(const std::string& file) {
    return HasDriveLetter(file) ? " in the Wine prefix " + WinePrefix().string() : "";
}

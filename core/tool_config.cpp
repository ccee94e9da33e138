#include "core/tool_config.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

#include "core/text.h"
#include "simulator/ascii_text.h"
#include "simulator/carried_tools.h"
#include "simulator/file_io.h"
#include "simulator/host_path.h"
#include "simulator/run_command.h"
#include "simulator/simulator_root.h"
#include "simulator/wine_installation.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kToolConfigFile = "tools.cfg";

struct ToolKey {
    const char* key;
    int number;
};

constexpr ToolKey kToolKeys[] = {
    {"scdis", kToolSceneryDisassembler},
    {"tcompiler", kToolTrafficCompiler},
    {"tdecompiler", kToolTrafficDecompiler},
};

std::string LineName(int lineNumber) {
    return std::string(kToolConfigFile) + ", line " + std::to_string(lineNumber);
}

const char* KeyOf(int number) {
    for (const ToolKey& key : kToolKeys) {
        if (key.number == number) {
            return key.key;
        }
    }
    return "";
}

std::string_view WithoutQuotes(std::string_view value) {
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        return TrimSpacesAndTabs(value.substr(1, value.size() - 2));
    }
    return value;
}

// Where the file the line names lies on this machine: below the prefix for
// a Windows path, else the host path itself, a relative one taken from the
// folder the tool runs in. Empty when a folder on the way is missing.
fs::path HostFile(const std::string& file, const WorkingFolder& folder) {
    return HasDriveLetter(file) ? ResolveHostPath(file) : folder.path() / file;
}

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

// Empty when Wine can be expected to start the Windows program at `host` in
// the working folder `work`: what can be known without running it. A run
// that went wrong in any of these ways would look like a tool that ran and
// failed, or worse, like one that succeeded (see simulator/wine_installation.h).
std::string CheckWindowsProgram(const std::string& file, const fs::path& host,
                                const fs::path& work) {
    const WindowsProgramKind kind = ReadWindowsProgramKind(host);
    switch (kind) {
        case WindowsProgramKind::Unreadable:
            return "the file " + host.string() + " cannot be read; make it readable for you.";
        case WindowsProgramKind::NotAProgram:
            return "the file " + host.string() +
                   " is not a Windows program; name the tool's .exe file itself.";
        case WindowsProgramKind::OtherProcessor:
            return "the file " + host.string() +
                   " is a Windows program for another processor than x86, which Wine does not "
                   "run here; name the tool's 32-bit x86 build.";
        case WindowsProgramKind::X86:
        case WindowsProgramKind::X64:
            break;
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
        return "it is a 64-bit Windows program, and the Wine prefix " + prefix.string() +
               " is a 32-bit one (#arch=win32 in its system.reg), which runs only 32-bit "
               "programs; name a 32-bit build of the tool (the original tools are 32-bit "
               "programs).";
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

// Empty when the line names a file that is there, and that Wine can be
// expected to run.
std::string CheckLine(int number, const ToolLine& line, const WorkingFolder& folder) {
    const std::string start = LineName(line.lineNumber) + " (" + line.text + "): ";
    if (line.file.empty()) {
        return start + "it names no file for " + KeyOf(number) + ".";
    }
    std::error_code error;
    const fs::path host = HostFile(line.file, folder);
    if (host.empty() || !fs::exists(host, error)) {
        return start + "there is no such file" +
               (HasDriveLetter(line.file) ? " in the Wine prefix " + WinePrefix().string() : "") +
               ".";
    }
    if (!fs::is_regular_file(host, error)) {
        return start + "it names something that is not a file.";
    }
    if (std::string problem = CheckWindowsProgram(line.file, host, folder.path());
        !problem.empty()) {
        return start + problem;
    }
    return std::string();
}

// Wine takes a Windows path of its prefix as it is, and a host path when it
// is absolute; the working folder is not where a relative one would be
// looked for.
std::string WineArgument(const std::string& file, const WorkingFolder& folder) {
    return HasDriveLetter(file) ? file : (folder.path() / file).string();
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

void ReadToolConfig(std::istream& in, ToolConfig& config) {
    std::string raw;
    int lineNumber = 0;
    LineReader lines(in);
    while (lines.Next(raw)) {
        ++lineNumber;
        const std::string_view line = TrimAsciiWhitespace(raw);
        if (line.empty() || line.front() == ';') {
            continue;
        }
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            config.problems.push_back(LineName(lineNumber) + " (" + std::string(line) +
                                      ") is not of the form key=file; it is ignored.");
            continue;
        }
        const std::string_view key = TrimSpacesAndTabs(line.substr(0, equals));
        const ToolKey* known = nullptr;
        for (const ToolKey& candidate : kToolKeys) {
            if (EqualsIgnoringAsciiCase(key, candidate.key)) {
                known = &candidate;
            }
        }
        if (!known) {
            config.problems.push_back(LineName(lineNumber) + ": the key \"" + std::string(key) +
                                      "\" is unknown (the keys are scdis, tcompiler and "
                                      "tdecompiler); the line is ignored.");
            continue;
        }
        const std::string value(WithoutQuotes(TrimSpacesAndTabs(line.substr(equals + 1))));
        auto [it, added] =
            config.tools.try_emplace(known->number, ToolLine{lineNumber, std::string(line), value});
        if (!added) {
            config.problems.push_back(LineName(lineNumber) + ": " + known->key +
                                      " is named again; line " +
                                      std::to_string(it->second.lineNumber) + " counts.");
        }
    }
}

bool LoadToolConfig(const WorkingFolder& folder, ToolConfig& config, std::string& error) {
    config = ToolConfig();
    const fs::path file = folder.File(kToolConfigFile);
    std::error_code status;
    if (!fs::exists(fs::symlink_status(file, status))) {
        return true;
    }
    std::ifstream in;
    if (!OpenRegularFile(file, in)) {
        error = std::string(kToolConfigFile) + " cannot be read.";
        return false;
    }
    ReadToolConfig(in, config);
    if (!ReadToTheEnd(in, kToolConfigFile, error)) {
        error[0] = 'C';  // "cannot read ..."
        error += ".";
        config = ToolConfig();
        return false;
    }
    return true;
}

PreparedTool::~PreparedTool() {
    Release();
}

void PreparedTool::Release() {
    // Only a carried tool was written out; an original one is the user's.
    DeleteExtractedTool(extracted_);
    extracted_.clear();
    command_.clear();
    file_.clear();
    original_ = false;
}

bool PreparedTool::StartFailed(int exitCode) const {
    return original_ && (IsWineLoaderFailure(exitCode) || exitCode == 126 || exitCode == 127);
}

std::string PreparedTool::StartFailureText(int exitCode) const {
    if (!StartFailed(exitCode)) {
        return std::string();
    }
    std::string reason = WineLoaderFailureReason(exitCode);
    if (reason.empty()) {
        reason = exitCode == 126 ? "the wine program cannot be run" : "there is no wine program";
    }
    return "Wine could not start " + file_ + ": " + reason + " (status " +
           std::to_string(exitCode) + ").";
}

std::string LastOutputText(int number, int exitCode, const std::string& lastOutput) {
    if (lastOutput.empty()) {
        return std::string();
    }
    std::string tool = ToolTitle(number);
    if (!tool.empty()) {
        tool.front() = static_cast<char>(std::tolower(static_cast<unsigned char>(tool.front())));
    }
    return " The " + tool + " ended with status " + std::to_string(exitCode) +
           "; its last lines:\n" + lastOutput;
}

std::string PreparedTool::TemporaryFolderTrouble() const {
    return original_ ? std::string() : ::TemporaryFolderTrouble();
}

bool PrepareTool(int number, const ToolConfig& config, const WorkingFolder& folder,
                 PreparedTool& out, std::string& error) {
    out.Release();
    if (auto it = config.tools.find(number); it != config.tools.end()) {
        if (std::string problem = CheckLine(number, it->second, folder); !problem.empty()) {
            error = problem;
            return false;
        }
        out.command_ = "env " + QuoteArgument(WithoutWineDebugger()) + " " +
                       QuoteArgument(FindWineProgram().name) + " " +
                       QuoteArgument(WineArgument(it->second.file, folder));
        out.original_ = true;
        out.file_ = it->second.file;
        return true;
    }
    out.extracted_ = ExtractTool(number);
    // The temporary folder may have blanks in its name.
    if (!out.extracted_.empty()) {
        out.command_ = QuoteArgument(out.extracted_);
    }
    return true;
}

namespace {

// Loads tools.cfg into `config` and checks the line of tool `number`, each
// failure in a box of `window`; the warnings about stray lines too when
// `warn` is set.
bool LoadAndCheckForStage(int number, const WorkingFolder& folder, WindowSink& window,
                          ToolConfig& config, bool warn) {
    std::string error;
    if (!LoadToolConfig(folder, config, error)) {
        window.ShowMessage(error, kProductName, MessageIcon::Error);
        return false;
    }
    if (warn && !config.problems.empty()) {
        std::string text;
        for (const std::string& problem : config.problems) {
            text += (text.empty() ? "" : "\n") + problem;
        }
        window.ShowMessage(text, kProductName, MessageIcon::Warning);
    }
    if (auto it = config.tools.find(number); it != config.tools.end()) {
        if (std::string problem = CheckLine(number, it->second, folder); !problem.empty()) {
            window.ShowMessage(problem, kProductName, MessageIcon::Error);
            return false;
        }
    } else if (std::string refusal = TemporaryFolderRefusal(); !refusal.empty()) {
        window.ShowMessage(refusal, kProductName, MessageIcon::Error);
        return false;
    }
    return true;
}

}  // namespace

bool CheckToolForStage(int number, const WorkingFolder& folder, WindowSink& window) {
    ToolConfig config;
    return LoadAndCheckForStage(number, folder, window, config, false);
}

bool LoadToolConfigForStage(int number, const WorkingFolder& folder, WindowSink& window,
                            ToolConfig& config) {
    return LoadAndCheckForStage(number, folder, window, config, true);
}

#include "core/tool_config.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

#include "core/text.h"
#include "simulator/ascii_text.h"
#include "simulator/carried_tools.h"
#include "simulator/host_path.h"
#include "simulator/run_command.h"
#include "simulator/simulator_root.h"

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
// a Windows path, else the host path itself. Empty when a folder on the way
// is missing.
fs::path HostFile(const std::string& file) {
    return HasDriveLetter(file) ? ResolveHostPath(file) : fs::path(file);
}

// Empty when the line names a file that is there.
std::string CheckLine(int number, const ToolLine& line) {
    const std::string start = LineName(line.lineNumber) + " (" + line.text + "): ";
    if (line.file.empty()) {
        return start + "it names no file for " + KeyOf(number) + ".";
    }
    std::error_code error;
    const fs::path host = HostFile(line.file);
    if (host.empty() || !fs::exists(host, error)) {
        return start + "there is no such file" +
               (HasDriveLetter(line.file) ? " in the Wine prefix " + WinePrefix().string() : "") +
               ".";
    }
    if (!fs::is_regular_file(host, error)) {
        return start + "it names something that is not a file.";
    }
    return std::string();
}

// Wine takes a Windows path of its prefix as it is, and a host path when it
// is absolute; the working folder is not where a relative one would be
// looked for.
std::string WineArgument(const std::string& file) {
    if (HasDriveLetter(file)) {
        return file;
    }
    std::error_code error;
    const fs::path absolute = fs::absolute(file, error);
    return error ? file : absolute.string();
}

std::string WineProgram() {
    const char* wine = std::getenv("WINE");
    return wine && *wine ? wine : "wine";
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
    while (ReadTextLine(in, raw)) {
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

bool LoadToolConfig(ToolConfig& config, std::string& error) {
    config = ToolConfig();
    std::error_code status;
    if (!fs::exists(fs::symlink_status(kToolConfigFile, status))) {
        return true;
    }
    std::ifstream in;
    if (!OpenForReading(kToolConfigFile, in)) {
        error = std::string(kToolConfigFile) + " cannot be read.";
        return false;
    }
    ReadToolConfig(in, config);
    if (in.bad()) {
        error = std::string(kToolConfigFile) + " cannot be read.";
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
    original_ = false;
}

bool PrepareTool(int number, const ToolConfig& config, PreparedTool& out, std::string& error) {
    out.Release();
    if (auto it = config.tools.find(number); it != config.tools.end()) {
        if (std::string problem = CheckLine(number, it->second); !problem.empty()) {
            error = problem;
            return false;
        }
        out.command_ = "env " + QuoteArgument(WithoutWineDebugger()) + " " +
                       QuoteArgument(WineProgram()) + " " +
                       QuoteArgument(WineArgument(it->second.file));
        out.original_ = true;
        return true;
    }
    out.extracted_ = ExtractTool(number);
    // The temporary folder may have blanks in its name.
    if (!out.extracted_.empty()) {
        out.command_ = QuoteArgument(out.extracted_);
    }
    return true;
}

bool LoadToolConfigForStage(int number, WindowSink& window, ToolConfig& config) {
    std::string error;
    if (!LoadToolConfig(config, error)) {
        window.ShowMessage(error, kProductName, MessageIcon::Error);
        return false;
    }
    if (!config.problems.empty()) {
        std::string text;
        for (const std::string& problem : config.problems) {
            text += (text.empty() ? "" : "\n") + problem;
        }
        window.ShowMessage(text, kProductName, MessageIcon::Warning);
    }
    if (auto it = config.tools.find(number); it != config.tools.end()) {
        if (std::string problem = CheckLine(number, it->second); !problem.empty()) {
            window.ShowMessage(problem, kProductName, MessageIcon::Error);
            return false;
        }
    }
    return true;
}

/*
 * Settles whether a run uses the original tool that tools.cfg names or the one the program
 * carries. Parsing turns the file into one entry per tool number and a list of problems, which do
 * not stop the reading. LoadToolConfigForStage fills a ToolConfig and may refuse the stage with an
 * error box; PrepareTool takes such a ToolConfig, checks the tool's line itself and fills a
 * PreparedTool. That object must outlive the tool's run, since its destruction deletes the
 * extracted executable.
 */
#include "core/tool_config.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

#include "core/original_tool.h"
#include "core/text.h"
#include "simulator/ascii_text.h"
#include "simulator/carried_tools.h"
#include "simulator/file_io.h"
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

// Searched by key when the file is read and by number for messages. The message about an unknown
// key lists the keys by hand, so a new row must be added there too.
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

// Blanks just inside the quotes go as well. The length test keeps a lone quote from counting as
// both ends of a pair.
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
    // With `/` an absolute `file` replaces the folder, so only a relative one is joined to it.
    return HasDriveLetter(file) ? ResolveHostPath(file) : folder.path() / file;
}

// Empty when the line names a file that is there, and that can be expected
// to run as the tool in `folder` (original_tool.h).
std::string CheckLine(int number, const ToolLine& line, const WorkingFolder& folder) {
    const std::string start = LineName(line.lineNumber) + " (" + line.text + "): ";
    if (line.file.empty()) {
        return start + "it names no file for " + KeyOf(number) + ".";
    }
    // With an error code the file system calls do not throw; a path that cannot be examined is
    // reported as no such file.
    std::error_code error;
    const fs::path host = HostFile(line.file, folder);
    if (host.empty() || !fs::exists(host, error)) {
        return start + "there is no such file" + WhereWindowsPathsAre(line.file) + ".";
    }
    if (!fs::is_regular_file(host, error)) {
        return start + "it names something that is not a file.";
    }
    if (std::string problem = CheckOriginalTool(line.file, host, folder.path());
        !problem.empty()) {
        return start + problem;
    }
    return std::string();
}

}  // namespace

// Adds to `config` without clearing it first. A bad line costs only itself: it leaves a problem,
// and reading goes on.
void ReadToolConfig(std::istream& in, ToolConfig& config) {
    std::string raw;
    int lineNumber = 0;
    LineReader lines(in);
    while (lines.Next(raw)) {
        // Counted before blank lines and comments are skipped, so that messages give the line's
        // place in the file.
        ++lineNumber;
        const std::string_view line = TrimAsciiWhitespace(raw);
        if (line.empty() || line.front() == ';') {
            continue;
        }
        // The first "=" divides the line, so a path may hold others: `scdis =
        // "/opt/a=b/scdis.exe"` gives the key scdis and the file /opt/a=b/scdis.exe.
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
    // The link itself is examined, not its target, so a dangling link does not pass for a missing
    // file and silently select the carried tools.
    if (!fs::exists(fs::symlink_status(file, status))) {
        return true;
    }
    std::ifstream in;
    if (!OpenRegularFile(file, in)) {
        error = std::string(kToolConfigFile) + " cannot be read.";
        return false;
    }
    ReadToolConfig(in, config);
    // A read error ends the line loop just as the end of the file does. What was read by then is
    // dropped, so that a tool whose line was not reached is not taken for a carried one.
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

// Brings the object back to its default state, for the destructor and for PrepareTool, which may
// be given an object already in use. The file is deleted before its path is cleared.
void PreparedTool::Release() {
    // Only a carried tool was written out; an original one is the user's.
    DeleteExtractedTool(extracted_);
    extracted_.clear();
    command_.clear();
    file_.clear();
    original_ = false;
}

bool PreparedTool::StartFailed(int exitCode) const {
    return original_ && OriginalToolStartFailed(exitCode);
}

std::string PreparedTool::StartFailureText(int exitCode) const {
    // Tested first because the text is worded only for start failures; the Windows one would
    // describe any other status as a library that failed to start.
    if (!StartFailed(exitCode)) {
        return std::string();
    }
    return OriginalToolStartFailureText(file_, exitCode);
}

std::string LastOutputText(int number, int exitCode, const std::string& lastOutput) {
    if (lastOutput.empty()) {
        return std::string();
    }
    std::string tool = ToolTitle(number);
    if (!tool.empty()) {
        // The title follows "The" inside a sentence. The cast is needed because tolower is
        // undefined for a negative char.
        tool.front() = static_cast<char>(std::tolower(static_cast<unsigned char>(tool.front())));
    }
    return " The " + tool + " ended with status " + std::to_string(exitCode) +
           "; its last lines:\n" + lastOutput;
}

std::string PreparedTool::TemporaryFolderTrouble() const {
    // The `::` picks the free function; without it the member would call itself.
    return original_ ? std::string() : ::TemporaryFolderTrouble();
}

bool PrepareTool(int number, const ToolConfig& config, const WorkingFolder& folder,
                 PreparedTool& out, std::string& error) {
    // The previous tool goes first, so after a refusal `out` is empty and cannot start an earlier
    // tool by mistake.
    out.Release();
    if (auto it = config.tools.find(number); it != config.tools.end()) {
        if (std::string problem = CheckLine(number, it->second, folder); !problem.empty()) {
            error = problem;
            return false;
        }
        out.command_ = OriginalToolCommand(it->second.file, folder.path());
        out.original_ = true;
        out.file_ = it->second.file;
        return true;
    }
    // A failed extraction still returns true and leaves `error` alone; the caller can tell it only
    // by the empty command().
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
    // Stray lines only warn, and do so before the tool's own line is checked, so the user sees
    // them even if the stage is then refused.
    if (warn && !config.problems.empty()) {
        std::string text;
        for (const std::string& problem : config.problems) {
            text += (text.empty() ? "" : "\n") + problem;
        }
        window.ShowMessage(text, kProductName, MessageIcon::Warning);
    }
    // The temporary folder matters only when a tool must be extracted, so a tool named in the file
    // is not refused on its account.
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

// The configuration read here is thrown away, and its stray-line problems go untold.
bool CheckToolForStage(int number, const WorkingFolder& folder, WindowSink& window) {
    ToolConfig config;
    return LoadAndCheckForStage(number, folder, window, config, false);
}

// After a refusal over the tool's line or the temporary folder, `config` still holds what was
// read, so the result must be heeded.
bool LoadToolConfigForStage(int number, const WorkingFolder& folder, WindowSink& window,
                            ToolConfig& config) {
    return LoadAndCheckForStage(number, folder, window, config, true);
}

#include "airports/afd_import.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#include "airports/directory_cache.h"
#include "airports/nationalities.h"
#include "airports/scenery_text.h"
#include "airports/scenery_texts.h"
#include "core/text.h"
#include "core/tool_config.h"
#include "simulator/ascii_text.h"
#include "simulator/carried_tools.h"
#include "simulator/file_io.h"
#include "simulator/host_path.h"
#include "simulator/interrupts.h"
#include "simulator/message_presenter.h"
#include "simulator/run_command.h"
#include "simulator/simulator_root.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kSceneryText = "temp.sca";
constexpr const char* kCacheFile = "sccache.txt";
constexpr const char* kNothingChanged = " Import has failed, and sccache.txt was not changed.";

}  // namespace

std::string CompletedText(const DirectoryCounts& counts) {
    return SceneryImportedText(counts.airports, counts.countries);
}

namespace {

StageOutcome Fail(SceneryWindowSink& window, const std::string& text) {
    window.ShowMessage(text, kProductName, MessageIcon::Error);
    return StageOutcome::Failed(text);
}

struct AfdEntry {
    std::string name;
    bool folder = false;
};

bool HasBglExtension(std::string_view name) {
    return name.size() >= 4 && EqualsIgnoringAsciiCase(name.substr(name.size() - 4), ".bgl");
}

// The entries that "*.bgl" matches, in byte order of their names, so that two
// imports of one installation add the airports in the same order. A folder
// that cannot be listed is a failure, told in `error`: read as empty, it
// would replace the cache with nothing.
bool ListAfdFolder(const fs::path& folder, std::vector<AfdEntry>& entries, std::string& error) {
    entries.clear();
    std::error_code code;
    for (fs::directory_iterator it(folder, code), end; !code && it != end; it.increment(code)) {
        std::string name = it->path().filename().string();
        if (HasBglExtension(name)) {
            std::error_code kindError;
            entries.push_back({std::move(name), it->is_directory(kindError)});
        }
    }
    if (code) {
        entries.clear();
        error = code.message();
        return false;
    }
    std::sort(entries.begin(), entries.end(),
              [](const AfdEntry& a, const AfdEntry& b) { return a.name < b.name; });
    return true;
}

// Empty when the AFD folder is there to be listed (its host path in
// `hostFolder`), else why the import cannot go on. A folder that is not there
// is not an empty one: it is a simulator folder moved or renamed, whose
// empty directory would replace the cache.
std::string FindAfdFolder(const std::string& afdFolder, const fs::path& hostRoot,
                          fs::path& hostFolder) {
    const HostFolderLookup lookup = LookUpHostFolder(afdFolder);
    if (!lookup.ambiguity.empty()) {
        return lookup.ambiguity;
    }
    hostFolder = lookup.path;
    const fs::file_type type = lookup.type;
    if (type == fs::file_type::directory) {
        return std::string();
    }
    if (type != fs::file_type::not_found && lookup.error) {
        return "The airport directory folder " + afdFolder + " cannot be listed (" +
               lookup.error.message() + ").";
    }
    return "The airport directory folder " + afdFolder +
           (type == fs::file_type::not_found ? " is missing (" : " is not a folder (") +
           (hostFolder.empty() ? "not found below " + hostRoot.string() : hostFolder.string()) +
           "): the simulator keeps its airport files there. Put the folder back, or correct "
           "the simulator's folder in the registry.";
}

// Whether the cache holds an airport of an earlier import; one that is there
// but cannot be read may, and is kept as well.
bool CacheHoldsAirports(const WorkingFolder& work) {
    const fs::path cache = work.File(kCacheFile);
    std::error_code error;
    if (fs::symlink_status(cache, error).type() == fs::file_type::not_found) {
        return false;
    }
    std::ifstream in;
    if (!OpenRegularFile(cache, in)) {
        return true;
    }
    std::string line;
    LineReader reader(in);
    for (int lines = 0; reader.Next(line); ++lines) {
        if (lines >= 2 && !line.empty() && line.front() == '5') {
            return true;
        }
    }
    std::string unused;
    return !ReadToTheEnd(in, kCacheFile, unused);
}

// A character that a Windows file name cannot hold: the tool, given the
// file's Windows path, would look for another file or none.
char ForbiddenNameCharacter(std::string_view name) {
    for (char c : name) {
        if (static_cast<unsigned char>(c) < 32 || std::strchr("\\/:*?\"<>|", c)) {
            return c;
        }
    }
    return 0;
}

// Empty when the file opens for reading as a regular file, else why not.
std::string WhyUnreadable(const fs::path& file) {
#ifdef _WIN32
    // Windows has no named pipes or devices among a folder's files.
    const int fd = _wopen(file.c_str(), _O_RDONLY | _O_BINARY);
#else
    const int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
#endif
    if (fd < 0) {
        return std::strerror(errno);
    }
    struct stat info;
    const bool regular = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    close(fd);
    return regular ? std::string() : "it is not a regular file";
}

// `tool` is the prepared start of the line, quoted where it needs it. The
// file's path is always quoted, as the disassembler has always been called;
// it ends in ".bgl", so no backslash runs into the closing quote. A failed
// extraction leaves the tool's part empty, and the line then fails to start.
std::string DisassemblerCommand(const std::string& tool, const std::string& bglPath) {
    std::string file = QuoteArgument(bglPath);
    if (file.front() != '"') {
        file = '"' + file + '"';
    }
    return tool + " " + file + " " + kSceneryText;
}

bool SceneryTextPresent(const WorkingFolder& work) {
    std::error_code error;
    return fs::exists(fs::symlink_status(work.File(kSceneryText), error));
}

// Before each run, and after a failed one: an older temp.sca (one a tool
// could not remove, or one of a killed run) must not be read as this file's
// airports.
void DiscardStaleSceneryText(const WorkingFolder& work) {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(work.File(kSceneryText), error);
    if (fs::exists(status) && !fs::is_directory(status)) {
        fs::remove(work.File(kSceneryText), error);
    }
}

// Adds the airports of the last disassembly and deletes its text.
void ReadAndDeleteSceneryText(const WorkingFolder& work, AirportDirectory& directory) {
    std::ifstream in;
    if (!OpenRegularFile(work.File(kSceneryText), in)) {
        throw std::runtime_error("Cannot open temp.sca.");
    }
    ReadSceneryText(in, directory);
    std::string error;
    if (!ReadToTheEnd(in, kSceneryText, error)) {
        error[0] = 'C';  // "cannot read ..."
        throw std::runtime_error(error + ".");
    }
    in.close();
    fs::remove(work.File(kSceneryText));
}

// What one run of the carried disassembler on `file` (its Windows path)
// means; an empty text is a good run, whose output (if any) has been read.
// An original scdis has exit statuses of its own, which nobody knows; only
// its output counts for it.
std::string JudgeCarriedRun(const WorkingFolder& work, AirportDirectory& directory, int exitCode,
                            const std::string& file) {
    if (exitCode == 0) {
        if (!SceneryTextPresent(work)) {
            return "The disassembler ended without writing its text for " + file + ".";
        }
        ReadAndDeleteSceneryText(work, directory);
        return std::string();
    }
    DiscardStaleSceneryText(work);
    if (exitCode == kScdisNoAirports) {
        return std::string();
    }
    if (exitCode == kScdisInputFailed) {
        return "Velmora's own disassembler could not read " + file +
               ": the file is damaged or cannot be read, or it is in the simulator's own "
               "format, which only the original scdis reads (name it in tools.cfg).";
    }
    // A disassembler that could not write its text (a full disk, a read-only
    // folder) or did not end by itself says nothing of the file.
    return "The disassembler failed on " + file + " (exit status " + std::to_string(exitCode) +
           "): it could not write temp.sca in the working folder, or it was stopped.";
}

struct FileRuns {
    size_t files = 0;
    size_t withOutput = 0;
};

StageOutcome ImportFiles(AirportDirectory& directory, const WorkingFolder& work,
                         SceneryWindowSink& window, const PreparedTool& tool,
                         const std::string& afdFolder, const fs::path& hostFolder,
                         const std::vector<AfdEntry>& entries, FileRuns& runs) {
    runs.files = static_cast<size_t>(
        std::count_if(entries.begin(), entries.end(), [](const AfdEntry& e) { return !e.folder; }));
    size_t position = 0;
    size_t filesDone = 0;
    std::string shown;
    for (const AfdEntry& entry : entries) {
        ++position;
        if (entry.folder) {
            continue;
        }
        shown = ProcessingAfdText(entry.name, position, runs.files);
        window.Progress({shown, filesDone++, runs.files});
        const std::string file = afdFolder + "\\" + entry.name;
        if (const char c = ForbiddenNameCharacter(entry.name)) {
            const std::string shown = c < 32 ? "a control character" : std::string("'") + c + "'";
            return Fail(window, "The airport file \"" + entry.name + "\" in " + afdFolder +
                                    " cannot be passed to the disassembler: its name holds " +
                                    shown + ", which Windows names cannot hold. Rename it." +
                                    kNothingChanged);
        }
        if (const std::string why = WhyUnreadable(hostFolder / entry.name); !why.empty()) {
            return Fail(window, file + " cannot be read (" + why +
                                    "). Make it readable, or remove it." + kNothingChanged);
        }
        DiscardStaleSceneryText(work);
        int exitCode = 0;
        if (!RunCommand(DisassemblerCommand(tool.command(), file), RunMode::WaitForEnd,
                        Console::Hidden, exitCode, work.path())) {
            const std::string trouble = tool.TemporaryFolderTrouble();
            window.ShowMessage(
                trouble.empty() ? kDisassemblerMissing : kDisassemblerMissing + (" " + trouble),
                kProductName, MessageIcon::Error);
            return StageOutcome::Failed(kDisassemblerMissing);
        }
        if (PendingInterrupt()) {
            // The disassembler was ended, maybe while it wrote its text
            // under a hidden name.
            DiscardStaleSceneryText(work);
            RemoveStaleTemporaryFiles(work.File(kSceneryText));
            return StageOutcome::Failed("interrupted");
        }
        if (tool.original()) {
            if (tool.StartFailed(exitCode)) {
                DiscardStaleSceneryText(work);
                return Fail(window, tool.StartFailureText(exitCode) + kNothingChanged);
            }
            // Its exit status means nothing known; its output is the answer.
            if (SceneryTextPresent(work)) {
                ReadAndDeleteSceneryText(work, directory);
                ++runs.withOutput;
            }
        } else if (std::string failure = JudgeCarriedRun(work, directory, exitCode, file);
                   !failure.empty()) {
            return Fail(window, failure + kNothingChanged);
        }
    }
    // The last file done too, under the line that named it.
    if (runs.files > 0) {
        window.Progress({shown, runs.files, runs.files});
    }
    return StageOutcome::Complete();
}

StageOutcome ImportAndCache(AirportDirectory& directory, const WorkingFolder& work,
                            SceneryWindowSink& window, const ToolConfig& tools,
                            const std::string& afdFolder, const fs::path& hostRoot) {
    fs::path hostFolder;
    if (const std::string missing = FindAfdFolder(afdFolder, hostRoot, hostFolder);
        !missing.empty()) {
        return Fail(window, missing + kNothingChanged);
    }
    std::vector<AfdEntry> entries;
    std::string listError;
    if (!ListAfdFolder(hostFolder, entries, listError)) {
        return Fail(window, "The airport directory folder " + afdFolder + " cannot be listed (" +
                                listError + ")." + kNothingChanged);
    }
    // The temporary copy of a carried disassembler lives exactly as long as
    // one import.
    PreparedTool tool;
    std::string error;
    if (!PrepareTool(kToolSceneryDisassembler, tools, work, tool, error)) {
        return Fail(window, error);
    }
    FileRuns runs;
    if (StageOutcome files =
            ImportFiles(directory, work, window, tool, afdFolder, hostFolder, entries, runs);
        !files.complete()) {
        return files;
    }
    // A tool that gave nothing for every file did not read them: Wine may not
    // have started it, or it may not know these files.
    if (tool.original() && runs.files > 0 && runs.withOutput == 0) {
        const auto line = tools.tools.find(kToolSceneryDisassembler);
        return Fail(window, "The disassembler that tools.cfg names (line " +
                                std::to_string(line->second.lineNumber) + ": " + line->second.text +
                                ") gave no output for any of the " + std::to_string(runs.files) +
                                " airport files in " + afdFolder +
                                ": Wine may not have started it, or it is not a BGL "
                                "disassembler. Check the line and run the tool by hand through "
                                "Wine to see why." +
                                kNothingChanged);
    }
    // An empty directory is a result only where there was nothing to lose.
    if (directory.CountDirectory().airports == 0 && CacheHoldsAirports(work)) {
        return Fail(window, "No airport was found in " + afdFolder + " (" +
                                std::to_string(runs.files) +
                                (runs.files == 1 ? " BGL file" : " BGL files") +
                                "), and sccache.txt holds the airports of an earlier import, "
                                "which an empty directory does not replace. Check that folder's "
                                "files, or remove sccache.txt to keep an empty directory." +
                                kNothingChanged);
    }
    if (!LoadNationalities(directory, work, window)) {
        return StageOutcome::Failed("air_nat.cfg");
    }
    // The last step that a Cancel can stop: the cache stays as it was.
    if (PendingInterrupt()) {
        return StageOutcome::Failed("interrupted");
    }
    window.SetStatusText(CompletedText(directory.CountDirectory()));
    window.Progress(kSavingCache);
    if (!SaveCache(directory, work.File(kCacheFile).string())) {
        window.ShowMessage(kSceneryImportFailed, kProductName, MessageIcon::Error);
        return StageOutcome::Failed(kSceneryImportFailed);
    }
    window.Progress(kSceneryImportSucceeded);
    return StageOutcome::Complete();
}

StageOutcome RunImportAfd(AirportDirectory& directory, const WorkingFolder& work,
                          SceneryWindowSink& window) {
    ToolConfig tools;
    if (!LoadToolConfigForStage(kToolSceneryDisassembler, work, window, tools)) {
        return StageOutcome::Failed("tools.cfg");
    }
    window.SetStatusText(kSceneryNotImported);
    directory.ClearDirectory();

    try {
        std::string root;
        std::string reason;
        if (!GetSimulatorRoot(root, reason)) {
            window.ShowMessage(reason, kProductName, MessageIcon::Error);
            return StageOutcome::Missing(reason);
        }
        fs::path hostRoot;
        if (!LocateSimulatorFolder(root, hostRoot, reason)) {
            return Fail(window, reason + kNothingChanged);
        }
        return ImportAndCache(directory, work, window, tools, root + std::string(kAfdFolder),
                              hostRoot);
    } catch (const std::exception& failure) {
        // A file that cannot be read or deleted, or memory that runs out: the
        // directory keeps what it holds at this moment, and the
        // tool's copy is already gone with its PreparedTool.
        DiscardStaleSceneryText(work);
        const std::string text = dynamic_cast<const std::runtime_error*>(&failure)
                                     ? std::string(kSceneryImportFailed) + "\n\n" + failure.what()
                                     : std::string(kSceneryImportFailed);
        window.ShowMessage(text, kProductName, MessageIcon::Error);
        return StageOutcome::Failed(text);
    }
}

}  // namespace

StageOutcome ImportAfd(AirportDirectory& directory, const WorkingFolder& folder,
                       SceneryWindowSink& window) {
    StageOutcome outcome = RunImportAfd(directory, folder, window);
    EndIfInterrupted();
    return outcome;
}

StageOutcome LoadCached(AirportDirectory& directory, const WorkingFolder& work,
                        SceneryWindowSink& window) {
    directory.ClearDirectory();
    if (!LoadCache(directory, kCacheFile, window, work.path())) {
        window.SetStatusText(kCacheNotImported);
        return StageOutcome::Failed("sccache.txt");
    }
    if (!LoadNationalities(directory, work, window)) {
        return StageOutcome::Failed("air_nat.cfg");
    }
    window.Progress(kFillingTree);
    window.SetStatusText(CompletedText(directory.CountDirectory()));
    window.Progress(kCacheLoaded);
    return StageOutcome::Complete();
}

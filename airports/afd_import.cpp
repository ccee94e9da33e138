#include "airports/afd_import.h"

#include <algorithm>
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
#include "core/text.h"
#include "core/tool_config.h"
#include "simulator/ascii_text.h"
#include "simulator/carried_tools.h"
#include "simulator/host_path.h"
#include "simulator/message_presenter.h"
#include "simulator/run_command.h"
#include "simulator/simulator_root.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kSceneryText = "temp.sca";
constexpr const char* kCacheFile = "sccache.txt";
constexpr const char* kNotImported = "Not Inmported.";
constexpr const char* kToolMissing = "BGL disassembler is missing. Import has failed.";
constexpr const char* kImportFailed = "Import failed.";
// scdis's exit status for an input that is not a readable airport directory file.
constexpr int kNoAirportsInFile = 1;

std::string CompletedText(const DirectoryCounts& counts) {
    return "Import completed. " + std::to_string(counts.airports) + " airports in " +
           std::to_string(counts.countries) + " countries";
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
// that is not there holds no files; one that cannot be listed is a failure of
// the import (it throws).
std::vector<AfdEntry> ListAfdFolder(const fs::path& folder) {
    std::vector<AfdEntry> entries;
    std::error_code error;
    if (folder.empty() || !fs::is_directory(folder, error)) {
        return entries;
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        if (HasBglExtension(name)) {
            entries.push_back({std::move(name), entry.is_directory(error)});
        }
    }
    std::sort(entries.begin(), entries.end(),
              [](const AfdEntry& a, const AfdEntry& b) { return a.name < b.name; });
    return entries;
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

// A failed run may still find an older temp.sca in place (one the tool could
// not remove, such as a link); it must not be read as this file's airports.
void DiscardStaleSceneryText() {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(kSceneryText, error);
    if (fs::exists(status) && !fs::is_directory(status)) {
        fs::remove(kSceneryText, error);
    }
}

// Adds the airports of the last disassembly and deletes its text.
void ReadAndDeleteSceneryText(AirportDirectory& directory) {
    std::ifstream in;
    if (!OpenForReading(kSceneryText, in)) {
        return;
    }
    ReadSceneryText(in, directory);
    if (in.bad()) {
        throw std::runtime_error("temp.sca cannot be read");
    }
    in.close();
    fs::remove(kSceneryText);
}

// False when the disassembler could not be started; the user has been told.
bool ImportFiles(AirportDirectory& directory, SceneryWindowSink& window, const std::string& tool,
                 const std::string& afdFolder) {
    const std::vector<AfdEntry> entries = ListAfdFolder(ResolveHostPath(afdFolder));
    const size_t files = static_cast<size_t>(
        std::count_if(entries.begin(), entries.end(), [](const AfdEntry& e) { return !e.folder; }));
    size_t position = 0;
    for (const AfdEntry& entry : entries) {
        ++position;
        BusyCursor busy(window);
        if (entry.folder) {
            continue;
        }
        window.SetStatusBox("Importing AFD: Processing " + entry.name + " (" +
                            std::to_string(position) + " of " + std::to_string(files) + ")");
        int exitCode = 0;
        if (!RunCommand(DisassemblerCommand(tool, afdFolder + "\\" + entry.name), true, false,
                        exitCode)) {
            window.ShowMessage(kToolMissing, kProductName, MessageIcon::Error);
            return false;
        }
        if (exitCode == 0) {
            ReadAndDeleteSceneryText(directory);
        } else {
            DiscardStaleSceneryText();
            // Only a file that gives no airports may be passed over. A
            // disassembler that could not write its text (a full disk, a
            // read-only folder) or did not end by itself says nothing of the
            // file, and would pass for an import that lost airports.
            if (exitCode != kNoAirportsInFile) {
                throw std::runtime_error("the disassembler failed on " + entry.name);
            }
        }
        window.PumpEvents();
    }
    return true;
}

void ImportAndCache(AirportDirectory& directory, SceneryWindowSink& window, const std::string& tool,
                    const std::string& afdFolder) {
    if (!ImportFiles(directory, window, tool, afdFolder) || !LoadNationalities(directory, window)) {
        return;
    }
    const DirectoryCounts counts = directory.CountDirectory();
    window.SetStatusText(CompletedText(counts));
    window.FillDirectoryTree(directory);
    window.SetStatusBox("Saving AFD to cache file...");
    window.PumpEvents();
    if (!SaveCache(directory, kCacheFile)) {
        window.ShowMessage(kImportFailed, kProductName, MessageIcon::Error);
        return;
    }
    window.SetStatusBox("Import succeeded.");
}

}  // namespace

void ImportAfd(AirportDirectory& directory, SceneryWindowSink& window) {
    ToolConfig tools;
    if (!LoadToolConfigForStage(kToolSceneryDisassembler, window, tools)) {
        return;
    }
    window.SetStatusText(kNotImported);
    directory.ClearDirectory();
    window.DeleteAllTreeItems();

    try {
        const std::string afdFolder = GetSimulatorRoot() + std::string(kAfdFolder);
        // The temporary copy of a carried disassembler lives exactly as long
        // as one import.
        PreparedTool tool;
        std::string error;
        if (!PrepareTool(kToolSceneryDisassembler, tools, tool, error)) {
            window.ShowMessage(error, kProductName, MessageIcon::Error);
            return;
        }
        ImportAndCache(directory, window, tool.command(), afdFolder);
    } catch (const std::exception&) {
        // A file that cannot be read or deleted, or memory that runs out: the
        // directory and the tree keep what they hold at this moment, and the
        // tool's copy is already gone with `tool`.
        window.ShowMessage(kImportFailed, kProductName, MessageIcon::Error);
    }
}

void LoadCached(AirportDirectory& directory, SceneryWindowSink& window) {
    {
        BusyCursor busy(window);
        window.DeleteAllTreeItems();
        directory.ClearDirectory();
    }
    const bool loaded = LoadCache(directory, kCacheFile, window);
    BusyCursor busy(window);
    if (!loaded) {
        window.SetStatusText("Not imported");
        return;
    }
    if (!LoadNationalities(directory, window)) {
        return;
    }
    window.SetStatusBox("Filling tree....");
    window.PumpEvents();
    window.FillDirectoryTree(directory);
    const DirectoryCounts counts = directory.CountDirectory();
    window.SetStatusText(CompletedText(counts));
    window.SetStatusBox("Completed.");
}

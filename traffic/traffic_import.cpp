#include "traffic/traffic_import.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <system_error>

#include "core/text.h"
#include "core/tool_config.h"
#include "simulator/carried_tools.h"
#include "simulator/file_io.h"
#include "simulator/host_path.h"
#include "simulator/interrupts.h"
#include "simulator/run_command.h"
#include "simulator/simulator_files_lock.h"
#include "simulator/simulator_root.h"
#include "traffic/text_files_journal.h"
#include "traffic/traffic_backup.h"
#include "traffic/traffic_files.h"
#include "traffic/traffic_restore.h"
#include "traffic/traffic_texts.h"

namespace {

constexpr std::size_t kProgressEvery = 1000;

// What an import fills: the caller's records, by reference.
struct ImportTargets {
    std::map<std::string, TrafficAircraft>& aircraft;
    std::vector<FlightPlan>& plans;
};

void ShowError(TrafficWindowSink& window, const char* text) {
    window.ShowMessage(text, kProductName, MessageIcon::Error);
}

// False, after telling the user, when a read of `file` failed before its end:
// the plans read so far are only part of the traffic.
bool WasReadWhole(TrafficWindowSink& window, std::istream& in, const char* file) {
    std::string error;
    if (ReadToTheEnd(in, file, error)) {
        return true;
    }
    error[0] = 'C';  // "cannot read ..."
    window.ShowMessage(error + "." + kTrafficImportHasFailed, kProductName, MessageIcon::Error);
    return false;
}

// What both forms of the import do before the text files are there: a failure
// after this point leaves the traffic empty, not as it was.
// No traffic in the records, and the status of a failed import until one is
// complete.
void ForgetTraffic(TrafficWindowSink& window, const ImportTargets& records) {
    records.aircraft.clear();
    records.plans.clear();
    window.SetStatusText(kTrafficImportFailed);
}

void BeginImport(TrafficWindowSink& window, const ImportTargets& records) {
    window.Progress(kClearing);
    ForgetTraffic(window, records);
}

// The user's Aircraft.txt, FlightPlans.txt and Airports.txt, renamed in their
// folder while the decompiler runs. An original decompiler that could not
// write there (Wine started it in another folder) still exits with 0, and the
// files of an earlier run would then pass for its output; set aside, they
// cannot, and a failed import puts them back as they were. Each step is
// recorded first (text_files_journal.h), so that a run killed at any step
// leaves the next one to put back the user's files, or, once the import is
// complete, to remove them, never to put one back beside a new one.
class TextFilesSetAside {
  public:
    explicit TextFilesSetAside(const WorkingFolder& folder) : folder_(folder) {}
    TextFilesSetAside(const TextFilesSetAside&) = delete;
    TextFilesSetAside& operator=(const TextFilesSetAside&) = delete;
    ~TextFilesSetAside() { Restore(); }

    // False with a reason when a file cannot be moved; those already moved
    // are back then.
    bool SetAside(std::string& error) {
        if (!RecoverTextFiles(folder_, error)) {
            return false;
        }
        std::vector<std::string> present;
        for (const char* name : kNames) {
            std::error_code code;
            if (std::filesystem::exists(
                    std::filesystem::symlink_status(folder_.File(name), code))) {
                present.push_back(name);
            }
        }
        if (!RecordSetAside(folder_, present, error)) {
            error = "the files cannot be set aside, as the record of them cannot be written (" +
                    error + ")";
            return false;
        }
        for (const std::string& name : present) {
            if (!RenameDurably(folder_.File(name), folder_.File(SetAsideName(name)), error)) {
                error = name + " cannot be set aside as " + SetAsideName(name) + " (" + error + ")";
                // Nothing ran yet: the files not moved are the user's too.
                PutBack();
                return false;
            }
            moved_.push_back(name);
        }
        armed_ = true;
        return true;
    }

    // The import failed: the user's files take their names again, and what
    // the decompiler left in their place goes.
    void Restore() {
        if (!armed_) {
            return;
        }
        armed_ = false;
        for (const char* name : kNames) {
            std::error_code code;
            const std::filesystem::path file = folder_.File(name);
            if (std::find(moved_.begin(), moved_.end(), name) == moved_.end() &&
                std::filesystem::is_regular_file(std::filesystem::symlink_status(file, code))) {
                std::filesystem::remove(file, code);
            }
            // And what a decompiler ended while it wrote left beside them.
            RemoveStaleTemporaryFiles(folder_.File(name));
        }
        PutBack();
    }

    // The import succeeded: the new files stay, the old ones go. False with a
    // reason when the import could not be recorded as complete; the user's
    // files are then put back.
    bool Discard(std::string& error) {
        if (!armed_) {
            return true;
        }
        if (!RecordImportDone(folder_, error)) {
            Restore();
            return false;
        }
        armed_ = false;
        // A set-aside file left without its record would pass for one of an
        // unfinished import: the record goes only after the last of them.
        std::string cleanup;
        bool removed = true;
        for (const std::string& name : moved_) {
            removed = RemoveDurably(folder_.File(SetAsideName(name)), cleanup) && removed;
        }
        if (removed) {
            DropTextFilesRecord(folder_, cleanup);
        }
        return true;
    }

  private:
    // The record goes only once every file is back: a kill before then
    // leaves it to the next run.
    void PutBack() {
        std::string error;
        bool back = true;
        for (const std::string& name : moved_) {
            back =
                RenameDurably(folder_.File(SetAsideName(name)), folder_.File(name), error) && back;
        }
        moved_.clear();
        if (back) {
            DropTextFilesRecord(folder_, error);
        }
    }

    static constexpr const char* kNames[] = {kAircraftFileName, kFlightPlansFileName,
                                             kAirportsFileName};

    const WorkingFolder& folder_;
    std::vector<std::string> moved_;
    bool armed_ = false;
};

bool RunDecompiler(TrafficWindowSink& window, const ToolConfig& tools,
                   const WorkingFolder& folder) {
    window.Progress(kDecompiling);
    int exitCode = 0;
    bool started = false;
    std::string startFailure;
    std::string folderTrouble;
    std::string lastOutput;
    {
        PreparedTool tool;
        std::string error;
        if (!PrepareTool(kToolTrafficDecompiler, tools, folder, tool, error)) {
            window.ShowMessage(error, kProductName, MessageIcon::Error);
            return false;
        }
        const ConsoleCaption caption(ToolTitle(kToolTrafficDecompiler), tool.command());
        started = RunCommand(tool.command() + " /np", RunMode::WaitForEnd, window.CompilerConsole(),
                             exitCode, lastOutput, folder.path());
        if (started && tool.StartFailed(exitCode)) {
            startFailure = tool.StartFailureText(exitCode);
        }
        if (!started) {
            folderTrouble = tool.TemporaryFolderTrouble();
        }
    }
    if (!started) {
        window.ShowMessage(
            folderTrouble.empty() ? kDecompilerMissing : kDecompilerMissing + (" " + folderTrouble),
            kProductName, MessageIcon::Error);
        return false;
    }
    if (PendingInterrupt()) {
        return false;
    }
    if (!startFailure.empty()) {
        window.ShowMessage(startFailure + " Import has failed, and nothing was changed.",
                           kProductName, MessageIcon::Error);
        return false;
    }
    // A decompiler that failed may have written part of its output; what it
    // left goes when the user's files are put back.
    if (exitCode != 0) {
        window.ShowMessage(
            kFilesMissing + LastOutputText(kToolTrafficDecompiler, exitCode, lastOutput),
            kProductName, MessageIcon::Error);
        return false;
    }
    return true;
}

// Reads both text files of the working folder into the records, then sets
// the status.
bool ReadTrafficFiles(TrafficWindowSink& window, const ImportTargets& records,
                      const WorkingFolder& folder) {
    std::ifstream aircraftFile;
    if (!OpenRegularFile(folder.File(kAircraftFileName), aircraftFile)) {
        ShowError(window, kFilesMissing);
        return false;
    }
    records.aircraft.clear();
    const std::size_t aircraftLines = ReadAircraftFile(aircraftFile, records.aircraft);
    if (!WasReadWhole(window, aircraftFile, kAircraftFileName)) {
        ForgetTraffic(window, records);
        return false;
    }

    std::vector<FlightPlan>& plans = records.plans;
    plans.clear();
    std::ifstream plansFile;
    if (!OpenRegularFile(folder.File(kFlightPlansFileName), plansFile)) {
        ShowError(window, kFilesMissing);
        return false;
    }
    // The plans are counted off by the bytes read of the file's size.
    std::error_code sizeError;
    const std::uintmax_t fileSize =
        std::filesystem::file_size(folder.File(kFlightPlansFileName), sizeError);
    const std::size_t total = sizeError ? 0 : static_cast<std::size_t>(fileSize);
    std::size_t legs = 0;
    ReadFlightPlansFile(plansFile, plans, [&](const FlightPlan& plan) {
        legs += plan.legs.size();
        if (plans.size() % kProgressEvery == 0) {
            const std::streamoff read =
                total == 0 ? 0 : static_cast<std::streamoff>(plansFile.tellg());
            window.Progress({PlansLoadedText(plans.size()),
                             read > 0 ? std::min(static_cast<std::size_t>(read), total) : 0,
                             total});
            return PendingInterrupt() == 0;
        }
        return true;
    });
    if (PendingInterrupt()) {
        ForgetTraffic(window, records);
        return false;
    }
    if (!WasReadWhole(window, plansFile, kFlightPlansFileName)) {
        ForgetTraffic(window, records);
        return false;
    }

    const std::string status = TrafficLoadedText(aircraftLines, plans.size(), legs);
    window.SetStatusText(status);
    window.Progress({status, total, total});
    return true;
}

// The first import on an installation keeps the traffic file as it was
// before this program changed it; every later import finds the backup there
// and leaves it alone. A backup that cannot be made fails the import: the
// first compile would otherwise replace the only copy of the original.
bool BackUpTrafficFileOnce(TrafficWindowSink& window, const std::string& root) {
    std::string error;
    // Only the first import writes; the lock keeps a compile of another
    // working folder from crossing it.
    SimulatorFilesLock lock;
    if (!TrafficCopyExists(root, TrafficCopy::Original) && !lock.Acquire("traffic", error)) {
        window.ShowMessage(error + kTrafficImportHasFailed, kProductName, MessageIcon::Error);
        return false;
    }
    switch (BackUpTrafficFile(root, error)) {
        case TrafficBackup::AlreadyThere:
        case TrafficBackup::NothingToBackUp:
            return true;
        case TrafficBackup::Failed:
            window.ShowMessage(BackupFailureText(root, error) + kTrafficImportHasFailed,
                               kProductName, MessageIcon::Error);
            return false;
        case TrafficBackup::Made:
            break;
    }
    window.ShowMessage(TrafficBackedUpText(kProductName, root + kBackupFile), kProductName,
                       MessageIcon::Information);
    return true;
}

StageOutcome Failed(const char* reason) {
    return StageOutcome::Failed(reason);
}

StageOutcome RunImportTraffic(TrafficWindowSink& window, const ImportTargets& records,
                              const WorkingFolder& folder) {
    ToolConfig tools;
    if (!LoadToolConfigForStage(kToolTrafficDecompiler, folder, window, tools)) {
        return Failed("tools.cfg");
    }
    BeginImport(window, records);
    std::string root;
    std::string reason;
    if (!GetSimulatorRoot(root, reason)) {
        window.ShowMessage(reason, kProductName, MessageIcon::Error);
        return StageOutcome::Missing(reason);
    }
    std::filesystem::path hostRoot;
    if (!LocateSimulatorFolder(root, hostRoot, reason) ||
        !(reason = TrafficPathAmbiguity(root)).empty()) {
        const std::string text = reason + " Import has failed, and nothing was changed.";
        window.ShowMessage(text, kProductName, MessageIcon::Error);
        return StageOutcome::Failed(text);
    }
    TextFilesSetAside earlierFiles(folder);
    if (!earlierFiles.SetAside(reason)) {
        const std::string text =
            "The traffic text files of the working folder could not be kept safe while the "
            "decompiler runs: " +
            reason + ". Import has failed, and nothing was changed.";
        window.ShowMessage(text, kProductName, MessageIcon::Error);
        return StageOutcome::Failed(text);
    }
    if (!RunDecompiler(window, tools, folder) || !ReadTrafficFiles(window, records, folder)) {
        return Failed(kTrafficImportFailed);
    }
    if (!BackUpTrafficFileOnce(window, root)) {
        ForgetTraffic(window, records);
        return Failed("backup");
    }
    if (!earlierFiles.Discard(reason)) {
        ForgetTraffic(window, records);
        const std::string text = "The import could not be recorded as complete: " + reason +
                                 ". Import has failed, and the earlier text files were put back.";
        window.ShowMessage(text, kProductName, MessageIcon::Error);
        return StageOutcome::Failed(text);
    }
    return StageOutcome::Complete();
}

}  // namespace

StageOutcome ImportTraffic(TrafficWindowSink& window, const WorkingFolder& folder,
                           std::map<std::string, TrafficAircraft>& trafficAircraft,
                           std::vector<FlightPlan>& flightPlans) {
    StageOutcome outcome = StageOutcome::Complete();
    {
        // From setting the user's text files aside to putting them back or
        // letting them go.
        DeferInterrupts steps;
        outcome = RunImportTraffic(window, {trafficAircraft, flightPlans}, folder);
    }
    EndIfInterrupted();
    return outcome;
}

StageOutcome ImportTrafficFiles(TrafficWindowSink& window, const WorkingFolder& folder,
                                std::map<std::string, TrafficAircraft>& trafficAircraft,
                                std::vector<FlightPlan>& flightPlans) {
    const ImportTargets records{trafficAircraft, flightPlans};
    BeginImport(window, records);
    if (std::string error; !RecoverTextFiles(folder, error)) {
        const std::string text = TextFilesNotRecoveredText(error);
        window.ShowMessage(text, kProductName, MessageIcon::Error);
        return StageOutcome::Failed(text);
    }
    return ReadTrafficFiles(window, records, folder) ? StageOutcome::Complete()
                                                     : StageOutcome::Failed(kFilesMissing);
}

std::vector<TrafficAirportRow> AirportRowsOf(const std::vector<FlightPlan>& plans,
                                             const AirportDirectory& directory) {
    std::map<std::string, std::size_t> legsByAirport;
    for (const FlightPlan& plan : plans) {
        for (const FlightLeg& leg : plan.legs) {
            ++legsByAirport[leg.airport];
        }
    }
    std::vector<TrafficAirportRow> rows;
    rows.reserve(legsByAirport.size());
    for (const auto& [icao, count] : legsByAirport) {
        AirportEntry entry;
        directory.LookupAirport(icao, entry);
        rows.push_back({icao, entry.name, entry.country, count});
    }
    // Stable, so airports with equal counts stay in identifier order.
    std::stable_sort(
        rows.begin(), rows.end(),
        [](const TrafficAirportRow& a, const TrafficAirportRow& b) { return a.legs > b.legs; });
    return rows;
}

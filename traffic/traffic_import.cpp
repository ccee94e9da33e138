#include "traffic/traffic_import.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include "core/text.h"
#include "core/tool_config.h"
#include "simulator/carried_tools.h"
#include "simulator/file_io.h"
#include "simulator/host_path.h"
#include "simulator/run_command.h"
#include "simulator/simulator_root.h"
#include "traffic/traffic_files.h"

namespace {

constexpr const char* kImportFailed = "Import Failed";
constexpr const char* kToolMissing = "TTools is missing. Import has failed.";
constexpr const char* kFilesMissing =
    "Cannot find the files after decompilation. Import has failed.";
constexpr std::size_t kProgressEvery = 1000;

// Below the simulator's root folder.
constexpr const char* kTrafficFile = "\\SCENEDB\\ATC\\SCENERY\\TRAFFIC.BGL";
constexpr const char* kBackupFile = "\\SCENEDB\\ATC\\BACKUP_TRAFFIC.BGL";

void ShowError(TrafficWindowSink& window, const char* text) {
    window.ShowMessage(text, kProductName, MessageIcon::Error);
}

// What both forms of the import do before the text files are there: a failure
// after this point leaves the traffic and the list empty, not as they were.
void BeginImport(TrafficWindowSink& window, CTrafficDatabase& database) {
    window.SetStatusBox("Clearing...");
    window.PumpEvents();
    database.trafficAircraft().clear();
    database.flightPlans().clear();
    window.SetAirportRows({});
    window.SetStatusText(kImportFailed);
}

bool RunDecompiler(TrafficWindowSink& window, const ToolConfig& tools) {
    window.SetStatusBox("Decompliling AI traffic...");
    window.PumpEvents();
    int exitCode = 0;
    bool started = false;
    {
        PreparedTool tool;
        std::string error;
        if (!PrepareTool(kToolTrafficDecompiler, tools, tool, error)) {
            window.ShowMessage(error, kProductName, MessageIcon::Error);
            return false;
        }
        started = RunCommand(tool.command() + " /np", true, !window.HideCompiler(), exitCode);
    }
    if (!started) {
        ShowError(window, kToolMissing);
        return false;
    }
    // The decompiler removes its old output before it fails, but not what it
    // may not remove (a symbolic link, say), and that must not pass for this
    // run's traffic.
    if (exitCode != 0) {
        ShowError(window, kFilesMissing);
        return false;
    }
    return true;
}

// Reads both text files of the working folder into the database, then fills
// the list and the status.
bool ReadTrafficFiles(TrafficWindowSink& window, CTrafficDatabase& database) {
    std::map<std::string, std::size_t> legsByAirport;

    std::ifstream aircraftFile;
    if (!OpenForReading(kAircraftFileName, aircraftFile)) {
        ShowError(window, kFilesMissing);
        return false;
    }
    database.trafficAircraft().clear();
    const std::size_t aircraftLines = ReadAircraftFile(aircraftFile, database.trafficAircraft());

    std::vector<FlightPlan>& plans = database.flightPlans();
    plans.clear();
    std::ifstream plansFile;
    if (!OpenForReading(kFlightPlansFileName, plansFile)) {
        ShowError(window, kFilesMissing);
        return false;
    }
    std::size_t legs = 0;
    std::string line;
    FlightPlan plan;
    while (ReadTextLine(plansFile, line)) {
        if (!ReadFlightPlanLine(line, plan)) {
            continue;
        }
        for (const FlightLeg& leg : plan.legs) {
            ++legsByAirport[leg.airport];
        }
        legs += plan.legs.size();
        plans.push_back(std::move(plan));
        if (plans.size() % kProgressEvery == 0) {
            window.SetStatusBox("Loading AI Traffic, " + std::to_string(plans.size()) +
                                " plans loaded");
            window.PumpEvents();
        }
    }

    std::vector<TrafficAirportRow> rows;
    rows.reserve(legsByAirport.size());
    const AirportDirectory& directory = database.airportDirectory();
    for (const auto& [icao, count] : legsByAirport) {
        AirportEntry entry;
        directory.LookupAirport(icao, entry);
        rows.push_back({icao, entry.name, entry.country, count});
    }
    window.SetStatusBox("Sorting items...");
    window.PumpEvents();
    // Stable, so airports with equal counts stay in identifier order.
    std::stable_sort(
        rows.begin(), rows.end(),
        [](const TrafficAirportRow& a, const TrafficAirportRow& b) { return a.legs > b.legs; });
    window.SetAirportRows(rows);

    const std::string status = "Loaded " + std::to_string(aircraftLines) + " AI aircraft, " +
                               std::to_string(plans.size()) + " plans, " + std::to_string(legs) +
                               " legs";
    window.SetStatusText(status);
    window.SetStatusBox(status);
    return true;
}

// The first import on an installation keeps the traffic file as it was
// before this program changed it; every later import finds the backup there
// and leaves it alone.
void BackUpTrafficFileOnce(TrafficWindowSink& window) {
    const std::string root = GetSimulatorRoot();
    const std::filesystem::path traffic = ResolveHostPath(root + kTrafficFile);
    const std::filesystem::path backup = ResolveHostPath(root + kBackupFile);
    std::string error;
    if (traffic.empty() || backup.empty() || !CopyFileWithoutOverwriting(traffic, backup, error)) {
        return;
    }
    window.ShowMessage(
        std::string(kProductName) +
            " has detected that this is the first time you import the traffic BGL. The original "
            "traffic.bgl file was backed up as " +
            root + kBackupFile +
            ". This operation happens only once so now you may replace tha AI plans then import "
            "them again etc., no matter what the original traffic.bgl that was copied now will "
            "remain intact.",
        kProductName, MessageIcon::Information);
}

}  // namespace

bool ImportTraffic(TrafficWindowSink& window, CTrafficDatabase& database) {
    ToolConfig tools;
    if (!LoadToolConfigForStage(kToolTrafficDecompiler, window, tools)) {
        return false;
    }
    BusyCursor busy(window);
    BeginImport(window, database);
    if (!RunDecompiler(window, tools) || !ReadTrafficFiles(window, database)) {
        return false;
    }
    BackUpTrafficFileOnce(window);
    return true;
}

bool ImportTrafficFiles(TrafficWindowSink& window, CTrafficDatabase& database) {
    BusyCursor busy(window);
    BeginImport(window, database);
    return ReadTrafficFiles(window, database);
}

#pragma once

// The import of the simulator's existing AI traffic: the carried decompiler
// turns the traffic file into Aircraft.txt and FlightPlans.txt in the working
// folder, the program reads them in and counts how many legs
// use each airport; the first import on an installation keeps a backup of the
// traffic file as BACKUP_TRAFFIC.BGL beside its folder.

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "airports/airport_directory.h"
#include "core/stage_outcome.h"
#include "simulator/working_folder.h"
#include "traffic/traffic_records.h"
#include "traffic/traffic_window_sink.h"

// One row of the traffic window's airport list: an airport that legs of the
// imported plans fly to, with its name and country from the airport directory
// (both empty when the directory does not hold it) and the number of legs.
struct TrafficAirportRow {
    std::string icao;
    std::string name;
    std::string country;
    std::size_t legs = 0;
};

// Runs the carried decompiler (or the original one that tools.cfg names,
// through Wine; a tools.cfg line naming no file stops the import before it
// changes anything) in `folder`, the working folder, on the simulator's
// traffic file and reads what it leaves there into `trafficAircraft` and
// `flightPlans` (both emptied first), sets the status text, and makes the
// first-run backup of the traffic file.
//
// The earlier Aircraft.txt, FlightPlans.txt and Airports.txt are set aside
// (renamed in the folder) while the decompiler runs, so that they never pass
// for its output; a failed import puts them back, a complete one removes
// them. Every failure is shown in a message box of `window` and leaves the
// status at "Import Failed": a simulator folder that is not in the prefix, a
// decompiler that exits with an error, text files it did not leave, and a
// first-run backup that cannot be written (the first compile would replace
// the only copy of the original).
StageOutcome ImportTraffic(TrafficWindowSink& window, const WorkingFolder& folder,
                           std::map<std::string, TrafficAircraft>& trafficAircraft,
                           std::vector<FlightPlan>& flightPlans);

// The same with the Aircraft.txt and FlightPlans.txt that are already in
// `folder`: no decompiler and no backup, so the simulator is not needed.
StageOutcome ImportTrafficFiles(TrafficWindowSink& window, const WorkingFolder& folder,
                                std::map<std::string, TrafficAircraft>& trafficAircraft,
                                std::vector<FlightPlan>& flightPlans);

// The traffic window's airport list for `plans`: every airport a leg flies
// to, named from `directory`, the most legs first (airports with as many
// legs in identifier order).
std::vector<TrafficAirportRow> AirportRowsOf(const std::vector<FlightPlan>& plans,
                                             const AirportDirectory& directory);

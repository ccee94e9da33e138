#pragma once

#include <cstddef>
#include <filesystem>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "aircraft/aircraft_model.h"
#include "aircraft/aircraft_window_sink.h"
#include "aircraft/category_rules.h"
#include "core/stage_outcome.h"

// Scans every folder below root\AIRCRAFT (root is the simulator's root
// folder as a Windows path), classifies each aircraft by air_class.cfg of
// `folder`, the working folder, and fills `categories` and `aircraftModels`,
// telling the window how many of the folders it has read; the status text
// then counts airlines, models and variations, and the window builds its
// tree from the catalogue. An
// aircraft.cfg that is there but cannot be read (not a regular file, not
// opened, a read error), a root folder that is not in the prefix, an AIRCRAFT
// folder that is missing or cannot be listed, and two entries whose names
// differ only in case where Windows looks for one, end the import with an
// error box naming them and a failed outcome, the status left at "Import
// failed." (an empty or partial catalogue would rewrite airlines.cfg and the
// traffic with less). An aircraft.cfg that is a link to nothing is passed
// over. Without air_class.cfg the import refuses in the same way, with a
// Missing outcome. The variations and categories that unticked.txt of the
// working folder names are kept away from AI traffic (useForAi false); a list
// that is there but cannot be read fails the import as an aircraft.cfg does.
StageOutcome ImportAircraft(std::vector<AircraftModel>& aircraftModels, CategoryTable& categories,
                            const std::string& root, const WorkingFolder& folder,
                            AircraftWindowSink& window);

// The same below the root the registry names now. A root that cannot be
// looked up is refused as air_class.cfg is: the status left at "Import
// failed.", the lookup's message in an error box, a Missing outcome.
StageOutcome ImportAircraft(std::vector<AircraftModel>& aircraftModels, CategoryTable& categories,
                            const WorkingFolder& folder, AircraftWindowSink& window);

// The values of the [fltsim.N] section being read, stored when the next
// section begins. Only the title is cleared after storing: a section that
// leaves out a key inherits the value of the section before it.
struct PendingVariation {
    std::string airline;
    std::string id;
    std::string manufacturer;
    std::string type;
    std::string variation;
    std::string title;
};

// Adds an entry for the pending values to `model` when the title has at
// least 2 characters and is new to the model; a repeated title keeps the
// entry stored first. `folder` is the Windows path of the aircraft folder.
void StoreVariation(PendingVariation& pending, const std::string& folder, AircraftModel& model);

struct KeyValue {
    std::string key;
    std::string value;
};

// 'key = value // comment' -> key and value, both trimmed, the value cut
// before its first "//". No pair for a line shorter than 2 characters, one
// beginning with ";", or one without "=". A ";" after the value stays in it.
std::optional<KeyValue> SplitKeyValue(std::string_view line);

// The paint variations and ATC identity of one aircraft folder:
//
//   [fltsim.0]
//   title=Boeing 737-800 Lufthansa
//   atc_airline=LUFTHANSA
//   atc_id=D-ABKA
//   ui_manufacturer=Boeing
//   ui_type=737-800
//   ui_variation=Lufthansa
//
//   [General]
//   atc_type=BOEING
//   atc_model=B738
//
// Keys and section names ignore case, values keep theirs. Only [fltsim.N]
// and [General] sections are read (any header containing either word), and
// lines starting with ";" or "//" are comments. The model's category is left
// empty. `folder` (the Windows path of the aircraft folder) goes into each
// entry's location. False, with `error` naming the file, when the input
// breaks off with a read error; `model` then holds what was read before.
bool ReadAircraftConfig(std::istream& in, const std::string& folder, AircraftModel& model,
                        std::string& error);

// Reads folder\aircraft.cfg (found in any letter case through the Wine
// prefix) into `model`; nothing when the folder has no aircraft.cfg, or one
// that is a link to nothing. False, with `error` naming the file, when it is
// there but cannot be read, or when two names of the folder differ only in
// case.
bool ReadAircraftConfig(const std::string& folder, std::optional<AircraftModel>& model,
                        std::string& error);

// The same for a folder already found on the host at `hostFolder`, so that a
// scan of thousands of folders resolves the aircraft folder only once.
bool ReadAircraftConfigIn(const std::filesystem::path& hostFolder, const std::string& folder,
                          std::optional<AircraftModel>& model, std::string& error);

struct CatalogueCounts {
    size_t airlines = 0;
    size_t models = 0;
    size_t variations = 0;
};

// Distinct values, byte for byte: airline callsigns of all entries (the
// empty one included), "ATC type ATC model" of all models (those without
// entries included), and variation names of all entries.
CatalogueCounts CountCatalogue(const std::vector<AircraftModel>& models);

#pragma once

#include <string>
#include <vector>

#include "aircraft/aircraft_model.h"
#include "core/window_sink.h"

// The simulator's list of airline callsigns, root\AIRCRAFT\airlines.cfg:
// one callsign per line, CR LF, no header.
//
//   LUFTHANSA
//   Lufthansa
//   SPEEDBIRD
//
// The lines are the distinct non-empty ATC_AIRLINE values of the catalogue,
// as read, in byte order, so a callsign written in two cases gives two lines.
std::string FormatAirlinesFile(const std::vector<AircraftModel>& models);

// Replaces airlines.cfg below the simulator root `root` (a Windows path) with
// the callsigns of `models` and tells the user how it went. The new list is
// written beside the old one and takes its place only when complete, so a
// failed write leaves the simulator's earlier list whole. An empty list does
// not replace one that names airlines, and a folder on the way holding two
// entries whose names differ only in case (two airlines.cfg, say) is refused
// with a box naming both; either leaves the file as it was. The first
// rewrite on an installation first keeps the simulator's own list as
// root\AIRCRAFT\BACKUP_airlines.cfg, which nothing replaces later; a list
// that cannot be kept is not rewritten. True when the list was replaced.
bool GenerateAirlinesFile(const std::vector<AircraftModel>& models, const std::string& root,
                          WindowSink& window);

inline constexpr const char* kAirlinesFile = "\\AIRCRAFT\\airlines.cfg";
inline constexpr const char* kAirlinesBackupFile = "\\AIRCRAFT\\BACKUP_airlines.cfg";

// Whether putting the kept list back below `root` would change airlines.cfg:
// the copy is there and airlines.cfg is missing or holds other bytes.
bool AirlinesBackupWouldChange(const std::string& root);

// Puts the simulator's own list, kept by the first rewrite, back as
// airlines.cfg below `root`, after asking; the copy stays. Refused, with a
// box, as a rewrite is (read-only file, case-shadowed names, another run
// writing the simulator's files). True when it was put back.
bool RestoreAirlinesFile(const std::string& root, WindowSink& window);

#pragma once

#include <string>
#include <string_view>

#include "airports/airport_directory.h"
#include "airports/scenery_window_sink.h"
#include "core/stage_outcome.h"
#include "simulator/working_folder.h"

// The status text of an import that read the whole directory: "Import
// completed. N airports in M countries".
std::string CompletedText(const DirectoryCounts& counts);

// The folder of the airport directory files, below the simulator's root.
inline constexpr std::string_view kAfdFolder = "\\SCENEDB\\AFDFILES\\SCENERY";

// Fills `directory` from the airport directory files of the simulator found
// through WINEPREFIX: every "*.bgl" of the folder (any case, in byte order of
// the names, folders skipped) is disassembled by the carried scdis (or the
// original one that tools.cfg names, through Wine) into temp.sca of
// `folder`, the working folder, which is read and deleted. Then air_nat.cfg
// is loaded and the hierarchy saved to sccache.txt; the window shows the
// directory once the import is complete.
//
// The old cache is replaced only by a complete import, and the outcome is
// complete only then. The import fails, with a box that names the file or
// folder and what to do, when the simulator's folder is not in the prefix,
// the AFD folder is missing or cannot be listed, a folder on the way to it
// has two entries whose names differ only in case (a shadow of it), the
// folder gave no airport while sccache.txt holds some, a BGL file cannot be
// read or its name
// cannot be passed to a Windows tool, or the carried scdis could not read a
// file (the simulator's own format among them), could not write temp.sca, or
// was stopped. A file the carried scdis finds no airports in adds nothing.
// For an original scdis, whose exit statuses are unknown, a file without
// temp.sca adds nothing, but when no file at all gave any output the import
// failed. The status text stays "Not Inmported." unless the directory was
// complete.
StageOutcome ImportAfd(AirportDirectory& directory, const WorkingFolder& folder,
                       SceneryWindowSink& window);

// "Load Cached": rebuilds `directory` from sccache.txt instead of the
// scenery, then loads air_nat.cfg. A refused cache leaves the directory
// empty and the status text "Not imported"; a
// missing air_nat.cfg keeps the airports and the status text as they were.
// Either is a failed outcome.
StageOutcome LoadCached(AirportDirectory& directory, const WorkingFolder& folder,
                        SceneryWindowSink& window);

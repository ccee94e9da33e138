#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/stage_outcome.h"
#include "generation/gen_window_sink.h"
#include "generation/replacement.h"
#include "simulator/working_folder.h"

// The report of a run, in the working folder.
inline constexpr const char* kReportFileName = "report.txt";

// What the generation window passes as the seed of a run: the milliseconds
// since the system started, as a 32-bit count.
uint32_t MillisecondTickCount();

// The rows of the aircraft list: every title with its flights, the most flown
// first, titles of equal counts in title order.
std::vector<AircraftListRow> AircraftListRows(const std::map<std::string, int>& flightCounts);

// The "Generate" button: empties `results` and the aircraft list, chooses a
// replacement for every flight plan of `records` by the method chosen in the
// window's method box (seeding the random choice with `seed`, so that a run
// can be repeated), writes report.txt in the working folder, then fills the
// aircraft list, enables the buttons that need results and shows "Generation
// complete. N plans generated.". The busy cursor is shown throughout.
//
// When report.txt cannot be created, or cannot be written to the end, an
// error box says so and `results` stay empty.
StageOutcome GenerateTraffic(const ImportedRecords& records, const WorkingFolder& folder,
                             GenWindowSink& window, GenerationResults& results, uint32_t seed);

#pragma once

#include <cstdint>
#include <ostream>

#include "core/window_sink.h"
#include "generation/replacement.h"

// The replacement written the plain way, step by step: a scan of every model
// for every flight, the working sets as sets of strings rebuilt per flight.
// Too slow for real traffic, so the program never runs it; the tests and the
// benchmark hold ReplaceTrafficAircraft to it, decision for decision and byte
// for byte. Same contract as ReplaceTrafficAircraft.
bool ReplaceTrafficAircraftLiterally(const ImportedRecords& records, DistributionMethod method,
                                     uint32_t seed, std::ostream& report, WindowSink& window,
                                     GenerationResults& results);

#pragma once

#include <cstdint>
#include <ostream>

#include "generation/replacement.h"

// The generation without counting its coverage, which stays empty: what the
// tests and the benchmarks hold the counting to, byte for byte and in time.
inline bool ReplaceTrafficAircraftUncounted(const ImportedRecords& records,
                                            DistributionMethod method, uint32_t seed,
                                            std::ostream& report, WindowSink& window,
                                            GenerationResults& results) {
    return ReplaceTrafficAircraftTallied(records, method, seed, report, window, results, nullptr);
}

#pragma once

// The traffic stage's own texts, as core/stage_texts.h says.

#include <cstddef>
#include <string>

#include "core/stage_texts.h"

inline constexpr const char* kTrafficImportFailed = "Import Failed";
// Ends a box that says why the import stopped.
inline constexpr const char* kTrafficImportHasFailed = " Import has failed.";
inline constexpr const char* kDecompilerMissing = "TTools is missing. Import has failed.";
inline constexpr const char* kFilesMissing =
    "Cannot find the files after decompilation. Import has failed.";
inline constexpr const char* kClearing = "Clearing...";
inline constexpr const char* kDecompiling = "Decompliling AI traffic...";
inline constexpr const char* kSortingItems = "Sorting items...";

// What a failed save of Aircraft.txt or of FlightPlans.txt has always said,
// odd as it reads (the second speaks of finding); the reason follows.
inline constexpr const char* kCannotWriteAircraft = "Cannot aircraft.txt";
inline constexpr const char* kCannotWritePlans = "Cannot find flightplans.txt";

inline std::string PlansLoadedText(std::size_t plans) {
    return "Loading AI Traffic, " + std::to_string(plans) + " plans loaded";
}

// The status text of a complete import.
inline std::string TrafficLoadedText(std::size_t aircraft, std::size_t plans, std::size_t legs) {
    return "Loaded " + std::to_string(aircraft) + " AI aircraft, " + std::to_string(plans) +
           " plans, " + std::to_string(legs) + " legs";
}

// The box of the first import on an installation, after `product`'s backup
// of the traffic file as `backup`.
inline std::string TrafficBackedUpText(const std::string& product, const std::string& backup) {
    return product +
           " has detected that this is the first time you import the traffic BGL. The original "
           "traffic.bgl file was backed up as " +
           backup +
           ". This operation happens only once so now you may replace tha AI plans then import "
           "them again etc., no matter what the original traffic.bgl that was copied now will "
           "remain intact.";
}

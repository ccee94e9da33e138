#pragma once

// The aircraft stage's own texts, as core/stage_texts.h says.

#include <cstddef>
#include <string>

#include "core/stage_texts.h"

inline constexpr const char* kAirClassMissing = "Cannot find air_class.cfg";
inline constexpr const char* kAircraftImportFailed = "Import failed.";
// Ends a box that says why the import stopped.
inline constexpr const char* kImportHasFailed = " Import has failed.";
inline constexpr const char* kAirlinesNotWritable =
    "Could not open airlines.cfg for writing. The file might be read-only.";
inline constexpr const char* kAirlinesUpdated = "airlines.cfg updated successfully.";

// The status text of a complete import.
inline std::string AircraftImportedText(std::size_t airlines, std::size_t models,
                                        std::size_t variations) {
    return "Import succeeded. " + std::to_string(airlines) + " airlines, " +
           std::to_string(models) + " models, " + std::to_string(variations) + " variations.";
}

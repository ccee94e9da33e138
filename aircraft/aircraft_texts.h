#pragma once

// The aircraft stage's own texts, kept letter for letter: the batch program
// prints them and scripts read them, and the desktop windows correct what
// needs correcting where they show them (ui/window_texts.h). Texts the stage
// gained later (the reasons a folder or a file cannot be read, say) are
// written where they are used.

#include <cstddef>
#include <string>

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

#pragma once

// The airport stage's own texts, as core/stage_texts.h says.

#include <cstddef>
#include <string>

#include "core/stage_texts.h"

inline constexpr const char* kSceneryNotImported = "Not Inmported.";
// What a refused cache leaves the status text at.
inline constexpr const char* kCacheNotImported = "Not imported";
inline constexpr const char* kSceneryImportFailed = "Import failed.";
inline constexpr const char* kDisassemblerMissing =
    "BGL disassembler is missing. Import has failed.";
inline constexpr const char* kSavingCache = "Saving AFD to cache file...";
inline constexpr const char* kSceneryImportSucceeded = "Import succeeded.";
inline constexpr const char* kFillingTree = "Filling tree....";
inline constexpr const char* kCacheLoaded = "Completed.";
inline constexpr const char* kLoadingAirlines = "Loading airlines...";
inline constexpr const char* kNationalitiesMissing = "air_nat.cfg is missing";

// The cache's refusals, under a caption of their own.
inline constexpr const char* kCacheCaption = "Orvandel";
inline constexpr const char* kCacheMissing =
    "Cache file is not yet present, or is not valid. Import first";
inline constexpr const char* kCacheOutdated =
    "Cache file was created with previous version. Import first";

// The status text of a complete import or cache load.
inline std::string SceneryImportedText(std::size_t airports, std::size_t countries) {
    return "Import completed. " + std::to_string(airports) + " airports in " +
           std::to_string(countries) + " countries";
}

// The progress of an import: the file being disassembled, its place in the
// folder and the number of files.
inline std::string ProcessingAfdText(const std::string& file, std::size_t position,
                                     std::size_t files) {
    return "Importing AFD: Processing " + file + " (" + std::to_string(position) + " of " +
           std::to_string(files) + ")";
}

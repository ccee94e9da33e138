#pragma once

#include <filesystem>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>

#include "airports/airport_directory.h"
#include "core/window_sink.h"

// sccache.txt keeps the airport hierarchy between runs, since importing it
// from the scenery is slow. Every line ends with CR LF:
//
//   00000006                 number of record lines after the next line
//    0.60                    the version, with its leading blank
//   1Europe                  region
//   2France                  country
//   3Default                 state
//   4Paris                   city
//   5LFPG Charles de Gaulle  ICAO id, a blank, the airport name
//   5LFPO Orly
//
// Each level line holds until the next line of its level or a higher one; a
// level whose name is empty is its tag digit alone.

inline constexpr std::string_view kCacheVersion = " 0.60";

// Writes the hierarchy (not the nationalities) as the lines above. False when
// `out` fails.
bool WriteCache(std::ostream& out, const AirportDirectory& directory);

// Writes the cache to `fileName`. The new file is built under a temporary name
// beside the old one and only replaces it once it is complete and on the disk,
// so a failed save leaves the previous cache as it was; it keeps the old
// file's permissions, and a symbolic link keeps pointing at the new cache.
// False when it cannot be written.
bool SaveCache(const AirportDirectory& directory, const std::string& fileName);

// Rebuilds the hierarchy and index from the lines of `in` (the file
// `fileName`), showing progress in `statusBox`. False, after telling the user
// and with the directory empty, when the first two lines are missing or name
// another version, and when the file is not whole: its record lines are not
// as many as its first line counts, its last line has no line end, or it
// cannot be read to its end.
bool ReadCache(std::istream& in, const std::string& fileName, AirportDirectory& directory,
               WindowSink& statusBox);

// Reads `fileName` (below `folder`, when one is given) with ReadCache under
// the busy cursor of `statusBox`; the messages name it as `fileName`. False,
// after telling the user, when the file is missing or ReadCache refuses it.
bool LoadCache(AirportDirectory& directory, const std::string& fileName, WindowSink& statusBox,
               const std::filesystem::path& folder = {});

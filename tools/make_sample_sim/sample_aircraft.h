#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "tools/make_sample_sim/sample_data.h"

// What the aircraft folder holds, counted as the simulator's scan sees it.
struct AircraftFolderCounts {
    int models = 0;          // folders with an aircraft.cfg (in any letter case)
    int foldersWithout = 0;  // folders without one
    int variations = 0;      // [fltsim.N] sections with a title of 2 characters or more
    int distinctTitles = 0;  // those titles, each counted once per folder
    int airlines = 0;        // distinct non-empty atc_airline of those sections
};

// Writes the aircraft folder below `aircraftFolder`: the default aircraft of
// the simulator (their titles are those the default traffic flies), AI
// repaints in the colours of real airlines (atc_airline is the airline's
// callsign), business jets and light aircraft without an airline, and a few
// things a real folder has: a section without a title, two sections with one
// title, a folder whose aircraft.cfg was renamed away, a file named in capitals.
// Also writes the simulator's own airlines.cfg. Throws std::runtime_error when
// an airline of the table is missing from the data.
AircraftFolderCounts WriteAircraftFolder(
    const std::filesystem::path& aircraftFolder,
    const std::map<std::string, const SampleAirline*>& airlinesByIcao);

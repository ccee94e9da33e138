#pragma once

#include <istream>

#include "airports/airport_directory.h"
#include "core/window_sink.h"
#include "simulator/working_folder.h"

// The airlines of each country, from air_nat.cfg, which the user edits:
//
//   ; country/airline,airline,...
//   // comments start with a semicolon or a slash
//   France/Air France,Regional
//   United States/American Airlines,Delta,United
//   GLOBAL/Air Charter
//
// The country is everything before the first "/", the airlines are the
// pieces between commas, each exactly as written (blanks included).

// Adds the entries of `in` to `table`; a country already present keeps its
// first entry. Lines that fit no entry are ignored.
void ReadNationalities(std::istream& in, NationalityTable& table);

// Replaces the directory's nationalities with air_nat.cfg of the current
// folder. False, with the table empty, when the file cannot be opened or read
// to its end; the user is told through `window`.
bool LoadNationalities(AirportDirectory& directory, const WorkingFolder& folder,
                       WindowSink& window);

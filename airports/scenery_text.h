#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <string_view>

#include "airports/airport_directory.h"

// The SCASM text that the disassembler writes to temp.sca for one AFD file.
// Only these lines matter; the ICAO id is two lines below its container:
//
//   Container( APT 12 ...
//     ...
//     ICAO_ID( "LFPG" )
//   NameList( ...
//     NameEntry( REGION 1 "Europe" )
//     NameEntry( COUNTRY 2 "France" )
//     NameEntry( CITY 3 "Paris" )
//     NameEntry( AIRPORT 12 "Charles de Gaulle" )
//   EndNL
//
// An AIRPORT entry's number is the number of its container, which comes
// earlier in the same file.

// Splits one name-list line. False, setting nothing, when the line holds no
// "NameEntry( ". A missing quoted name gives an empty name; a missing number
// leaves `number` as it was, so the caller's last number carries over.
bool ParseNameEntry(std::string_view line, std::string& level, int32_t& number, std::string& name);

// Adds the airports of one temp.sca to `directory`. A container whose ICAO id
// is not on the second line after it stops the reading: what follows cannot
// be matched to its containers. A name list ends at the first line holding
// "EndNL" that is no name entry. Other stray lines are ignored.
void ReadSceneryText(std::istream& in, AirportDirectory& directory);

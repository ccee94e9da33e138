#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The airport directory files of the simulator's AFD folder; the byte layout
// is in docs/formats.md.

struct AfdAirport {
    int32_t number = 0;  // the container number the name list refers to
    std::string icao;
    double latitude = 0;   // degrees, north positive
    double longitude = 0;  // degrees, east positive
    int32_t elevationFeet = 0;
};

enum class AfdLevel : uint8_t { Region = 1, Country = 2, State = 3, City = 4, Airport = 5 };

struct AfdNameEntry {
    AfdLevel level = AfdLevel::Region;
    int32_t number = 0;
    std::string name;
};

struct AfdFile {
    std::vector<AfdAirport> airports;
    std::vector<AfdNameEntry> names;
};

// The file's bytes.
std::string WriteAfdFile(const AfdFile& file);

// Parses a file's bytes; false with a one-line reason when they are not a
// valid directory file. Never reads outside `bytes`.
bool ReadAfdFile(std::string_view bytes, AfdFile& file, std::string& error);

// Whether the bytes begin with this format's mark: false for the simulator's
// own files and anything else that was never written in this format.
bool HasAfdFileMark(std::string_view bytes);

// The format version WriteAfdFile writes and the only one ReadAfdFile accepts.
inline constexpr uint16_t kAfdFormatVersion = 1;

// Whether every field fits the format (ICAO ids of 1 to 8 printable bytes
// without blanks, quotes or commas; positions in range; names without NUL, CR
// or LF and at most 65535 bytes); false with a one-line reason otherwise.
// WriteAfdFile throws std::invalid_argument with the same reason, so a
// generator can never produce a file that the disassembler refuses.
bool CheckAfdFile(const AfdFile& file, std::string& error);

// The SCASM text the disassembler writes for a file, lines ending in CR LF:
//
//   Container( APT 17 )
//       Position( 47.449667 -122.309333 )
//       ICAO_ID( "KSEA" )
//       Elevation( 433 )
//   EndC
//   NameList( 2 )
//       NameEntry( CITY 4 "Seattle" )
//       NameEntry( AIRPORT 17 "Seattle-Tacoma International Airport" )
//   EndNL
//
// Every container comes before the one name list. SCASM strings have no
// escape, so a double quote inside a name is written as a single quote.
std::string WriteSceneryText(const AfdFile& file);

// The level word of a name entry ("REGION" ... "AIRPORT").
const char* AfdLevelWord(AfdLevel level);

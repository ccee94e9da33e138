#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The three text files of the traffic tools, as they lie in a working folder:
//
//   Aircraft.txt     AC#12,440,"Boeing 737-400"
//   FlightPlans.txt  AC#12,N737VM,100%,24Hr,IFR,06:30,@08:45,350,F,1203,KSFO,10:00,...
//   Airports.txt     KSEA,N47* 26.98',W122* 18.56',433
//
// A plan line is the aircraft key, the tail number, the activity, the period
// (24Hr, WEEK or 1HR to 23HR), IFR or VFR, then one group of six fields per
// leg: departure time, arrival time (a leading '@' is kept), flight level in
// hundreds of feet, F or R, flight number, destination ICAO id. Times are
// hh:mm or hh:mm:ss, with "d/" (day 0 to 6) in front under a WEEK period.
// docs/formats.md gives every rule.
struct TrafficTextFiles {
    std::string aircraft;     // Aircraft.txt
    std::string flightPlans;  // FlightPlans.txt
    std::string airports;     // Airports.txt
};

// After this many bad lines the compiler stops checking: a file that is not
// traffic text at all would otherwise give a message for each of its lines,
// many times the file's size.
constexpr size_t kMaxCompileErrors = 100;

// Checks every line of the text files and builds the traffic file's bytes.
// On any error returns false with one message per bad line, in the form
// "FlightPlans.txt line 12: <what is wrong>", and leaves `bytes` alone. Past
// kMaxCompileErrors bad lines checking stops, and one last message says so
// (`errors` then holds kMaxCompileErrors + 1 messages).
bool CompileTrafficText(const TrafficTextFiles& text, std::string& bytes,
                        std::vector<std::string>& errors);

// Turns a traffic file's bytes back into the text files; false with a
// one-line reason when the bytes are not a valid traffic file.
bool DecompileTrafficFile(const std::string& bytes, TrafficTextFiles& text, std::string& error);

// One line of Airports.txt (without its line end) for a position in decimal
// degrees, north and east positive, rounded to a hundredth of a minute, in the
// form the decompiler writes, so that a generated file compiles as a
// decompiled one does:
// FormatAirportsLine("KSEA", 47.449667, -122.309333, 433) gives
// "KSEA,N47* 26.98',W122* 18.56',433".
std::string FormatAirportsLine(const std::string& icao, double latitude, double longitude,
                               int32_t elevationFeet);

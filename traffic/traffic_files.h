#pragma once

// The two traffic text files the traffic tools exchange with the program, in
// the working folder.
//
// Aircraft.txt, one aircraft per line (key, a field the program never reads,
// the title in double quotes; the title may hold commas and quotes):
//
//   AC#1,440,"Boeing 737-400 Paint1"
//   AC#2,300,"Airbus A321 "Star" Alliance, Lufthansa"
//
// FlightPlans.txt, one plan per line: the aircraft key and four plan fields,
// then six fields per leg, the sixth being the leg's airport:
//
//   AC#1,N737VA,100%,WEEK,IFR,0/06:00:00,0/07:10:00,230,F,1021,LOWW,0/08:00:00,...
//
// Nothing is trimmed, unquoted or unescaped: a field is the bytes between its
// commas. Commas and quotes are looked for byte by byte, which is right for
// Windows-1252 and for UTF-8, where no byte of a longer character is one of
// them. Readers accept CR LF and LF line ends; the writers end every line with
// CR LF, as the simulator's tools expect.

#include <cstddef>
#include <functional>
#include <istream>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "core/stage_outcome.h"
#include "core/window_sink.h"
#include "simulator/traffic_file_names.h"
#include "simulator/working_folder.h"
#include "traffic/traffic_records.h"

enum class AircraftLine {
    // Fewer than two commas.
    NotAircraftLine,
    // Two commas, but no two distinct double quotes after the second one: no
    // record, yet the import still counts it as an aircraft line.
    WithoutRecord,
    // `aircraft` was filled.
    Record,
};

// One line of Aircraft.txt, without its line end. The title runs from the
// first double quote after the second comma to the last double quote of the
// line; what follows the last quote is ignored.
AircraftLine ReadAircraftLine(std::string_view line, TrafficAircraft& aircraft);

// Reads every line into `aircraft` by key. When a key comes again, the first
// record stays. Returns the number of aircraft lines (every line with two
// commas, repeated keys and lines without a record included).
size_t ReadAircraftFile(std::istream& in, std::map<std::string, TrafficAircraft>& aircraft);

// One line of FlightPlans.txt, without its line end. False (and `plan` left
// alone) for an empty line or one without a comma; otherwise `plan` holds the
// whole line, the key before the first comma and the legs.
//
// The legs begin after the fifth comma and come in groups of six fields, each
// group ending at its sixth comma or at the end of the line. Lines that do not
// follow this layout still give their plan, split like this:
//  - with fewer than five commas the plan has no legs;
//  - a last group with all six fields (five commas) gives a leg whose airport
//    runs to the end of the line; a last group with fewer fields, including
//    the empty group after a trailing comma, gives no leg.
bool ReadFlightPlanLine(std::string_view line, FlightPlan& plan);

// Appends a plan for every line that has a comma; returns how many it appended.
// `appendedPlan`, when given, sees each plan just after it was appended (the
// traffic import counts legs and shows its progress there), and stops the
// reading by returning false.
size_t ReadFlightPlansFile(std::istream& in, std::vector<FlightPlan>& plans,
                           const std::function<bool(const FlightPlan&)>& appendedPlan = {});

// Lines `key,secondField,"title"` in the map's order (byte-wise, so AC#10
// comes before AC#2). Nothing is escaped.
void WriteAircraftLines(std::ostream& out, const std::map<std::string, NewAircraft>& aircraft);

// Every plan line as it is, flushing after the 1st, 501st, 1001st, ... line
// so that a long save does not sit in the buffer.
void WritePlanLines(std::ostream& out, const std::vector<std::string>& planLines);

// Writes Aircraft.txt and FlightPlans.txt in `folder`, replacing
// what was there: both in full under temporary names, then put in place as
// one pair (text_files_journal.h), so that a failure, or a kill at any step,
// leaves the earlier pair whole. When a file cannot be created or replaced,
// or its lines do not all reach the disk (a full disk), shows "Cannot
// aircraft.txt" or "Cannot find flightplans.txt" with the reason in a box
// owned by `owner` and returns the failure.
StageOutcome WriteTrafficFiles(const std::map<std::string, NewAircraft>& newAircraft,
                               const std::vector<std::string>& newPlanLines,
                               const WorkingFolder& folder, WindowSink& owner);

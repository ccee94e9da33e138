#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "aircraft/aircraft_model.h"
#include "simulator/working_folder.h"

// What the user keeps away from the AI traffic, remembered in the working
// folder from one import to the next, so that both programs generate from
// the same aircraft:
//
//   ; Aircraft that Velmora leaves out of the AI traffic: ...
//   category=Light Piston
//   title=Boeing 737-800 Paint1
//
// One entry a line, "category=" and the name of a category of air_class.cfg,
// or "title=" and the title of a variation, both as the files spell them
// (bytes, case kept). Lines starting with ";" and lines of other kinds are
// passed over; lines end with CR LF, LF or a lone CR.
inline constexpr const char* kUntickedFileName = "unticked.txt";

struct UntickedAircraft {
    std::set<std::string> categories;
    std::set<std::string> titles;

    bool operator==(const UntickedAircraft&) const = default;
};

UntickedAircraft ParseUntickedFile(std::string_view bytes);
// The file's text: its comment, then the categories, then the titles, each
// in byte order, lines ended by CR LF.
std::string FormatUntickedFile(const UntickedAircraft& unticked);

// The list of `folder`; an empty one when the file is not there. False with
// a sentence naming the file when it is there but cannot be read to its end.
bool ReadUntickedFile(const WorkingFolder& folder, UntickedAircraft& unticked, std::string& error);
// Replaces the file with `unticked` as a whole; an empty list removes it.
// False with a sentence naming the file.
bool WriteUntickedFile(const WorkingFolder& folder, const UntickedAircraft& unticked,
                       std::string& error);

// Whether the variation `title` of a model of `category` flies AI traffic by
// the list.
bool UsedForAi(const UntickedAircraft& unticked, const std::string& category,
               const std::string& title);
// Sets every entry's useForAi by the list.
void ApplyUnticked(const UntickedAircraft& unticked, std::vector<AircraftModel>& models);

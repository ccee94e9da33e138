#pragma once

#include <map>
#include <string>
#include <vector>

#include "airports/airport_directory.h"
#include "generation/coverage.h"
#include "traffic/traffic_records.h"

// One generated plan of an aircraft, as its flights window lists it: the
// airports of the plan's first two legs, each as "name, country (ICAO)", and
// what the flight got ("National", "Worldwide", "General aviation"). A plan
// with one leg has an empty `to`.
struct FlightRow {
    std::string from;
    std::string to;
    std::string outcome;
};

// The plans among `newPlanLines` that the aircraft titled `title` flies, in
// their order. The aircraft is the first entry of `newAircraft`, in key
// order, with exactly that title; a plan is its when the text before the
// plan's first comma is exactly its key, so AC#1 does not take the plans of
// AC#10. No such aircraft, no rows. An airport missing from `directory` has
// empty name and country: ",  (ICAO)", with two blanks. `planOutcomes` is
// parallel to `newPlanLines`; a plan beyond its end has no outcome shown.
std::vector<FlightRow> ListFlightsOfAircraft(const std::string& title,
                                             const std::vector<std::string>& newPlanLines,
                                             const std::vector<FlightOutcome>& planOutcomes,
                                             const std::map<std::string, NewAircraft>& newAircraft,
                                             const AirportDirectory& directory);

/*
 * Flattens the nested maps of a directory into lines, so that tests can compare whole directories
 * with a single equality check.
 */
#pragma once

#include <string>
#include <vector>

#include "airports/airport_directory.h"

// The hierarchy as one line per airport, in traversal order:
// "region/country/state/city/name=ICAO".
inline std::vector<std::string> ListAirports(const AirportDirectory& directory) {
    std::vector<std::string> lines;
    for (const auto& [region, countries] : directory.regions()) {
        for (const auto& [country, states] : countries) {
            for (const auto& [state, cities] : states) {
                for (const auto& [city, airports] : cities) {
                    for (const auto& [name, icao] : airports) {
                        // Nothing is escaped, so a slash inside a name looks like a border between
                        // levels.
                        lines.push_back(region + "/" + country + "/" + state + "/" + city + "/" +
                                        name + "=" + icao);
                    }
                }
            }
        }
    }
    return lines;
}

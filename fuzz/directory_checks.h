#pragma once

// Properties of an airport directory that every reader filling one keeps.

#include "airports/airport_directory.h"
#include "fuzz/fuzz_support.h"

namespace fuzz_support {

inline bool SameDirectory(const AirportDirectory& a, const AirportDirectory& b) {
    return a.regions() == b.regions() && a.airportIndex() == b.airportIndex();
}

// The index and the tree tell the same story: every airport of the tree is
// in the index, every index entry names a place of the tree that holds an
// airport of that name, no level is left without a child, and the empty
// state is always "Default".
inline void CheckDirectory(const AirportDirectory& directory) {
    const RegionMap& regions = directory.regions();
    const AirportIndex& index = directory.airportIndex();
    for (const auto& [region, countries] : regions) {
        FUZZ_CHECK(!countries.empty());
        for (const auto& [country, states] : countries) {
            FUZZ_CHECK(!states.empty());
            for (const auto& [state, cities] : states) {
                FUZZ_CHECK(!state.empty());
                FUZZ_CHECK(!cities.empty());
                for (const auto& [city, airports] : cities) {
                    FUZZ_CHECK(!airports.empty());
                    for (const auto& [name, icao] : airports) {
                        FUZZ_CHECK(index.count(icao) == 1);
                    }
                }
            }
        }
    }
    for (const auto& [icao, entry] : index) {
        const auto region = regions.find(entry.region);
        FUZZ_CHECK(region != regions.end() && region->first == entry.region);
        const auto country = region->second.find(entry.country);
        FUZZ_CHECK(country != region->second.end() && country->first == entry.country);
        const auto state = country->second.find(entry.state);
        FUZZ_CHECK(state != country->second.end() && state->first == entry.state);
        const auto city = state->second.find(entry.city);
        FUZZ_CHECK(city != state->second.end() && city->first == entry.city);
        FUZZ_CHECK(city->second.count(entry.name) == 1);
        AirportEntry found;
        FUZZ_CHECK(directory.LookupAirport(icao, found) && found == entry);
    }
}

}  // namespace fuzz_support

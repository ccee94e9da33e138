/*
 * Groups airports by region and builds one directory file for each. The airports are sorted by
 * place, and a single walk through them then writes a name entry wherever the country, state or
 * city changes. Containers and names are numbered from 1 anew in each region.
 */
#include "tools/make_sample_sim/sample_scenery.h"

#include <algorithm>
#include <tuple>

std::string AfdFileName(const std::string& region) {
    std::string name = "AFD_" + region + ".bgl";
    std::replace(name.begin(), name.end(), ' ', '_');
    return name;
}

std::map<std::string, AfdFile> BuildAfdFiles(const std::vector<SampleAirport>& airports) {
    std::map<std::string, std::vector<const SampleAirport*>> byRegion;
    for (const SampleAirport& airport : airports) {
        // Pointers into the caller's vector, which stays unchanged for the whole call; sorting
        // moves these and not the airports.
        byRegion[airport.region].push_back(&airport);
    }
    std::map<std::string, AfdFile> files;
    for (auto& [region, members] : byRegion) {
        std::sort(members.begin(), members.end(),
                  [](const SampleAirport* a, const SampleAirport* b) {
                      // The ICAO code comes last to settle the order of airports equal in all the
                      // names.
                      return std::tie(a->country, a->state, a->city, a->name, a->icao) <
                             std::tie(b->country, b->state, b->city, b->name, b->icao);
                  });
        AfdFile& file = files[region];
        int32_t levelNumbers[4] = {0, 0, 0, 0};
        auto addName = [&](AfdLevel level, const std::string& name) {
            // Each level counts for itself. The levels given to addName must have the values 1 to
            // 4, since they index the four counters; airport names bypass it and take the
            // container number.
            const int index = static_cast<int>(level) - 1;
            file.names.push_back({level, ++levelNumbers[index], name});
        };
        addName(AfdLevel::Region, region);
        const SampleAirport* previous = nullptr;
        int32_t container = 0;
        for (const SampleAirport* airport : members) {
            // A change at one level forces a change at the levels below it, so Portland in Maine
            // and Portland in Oregon get separate city entries even when they follow each other.
            const bool newCountry = !previous || previous->country != airport->country;
            const bool newState = newCountry || previous->state != airport->state;
            const bool newCity = newState || previous->city != airport->city;
            if (newCountry) {
                addName(AfdLevel::Country, airport->country);
            }
            if (newState && !airport->state.empty()) {
                addName(AfdLevel::State, airport->state);
            }
            if (newCity && !airport->city.empty()) {
                addName(AfdLevel::City, airport->city);
            }
            // The position and the name share this number, which is what ties them together.
            ++container;
            file.airports.push_back({container, airport->icao, airport->latitude,
                                     airport->longitude, airport->elevationFeet});
            file.names.push_back({AfdLevel::Airport, container, airport->name});
            previous = airport;
        }
    }
    return files;
}

/*
 * Keeps airports in two structures that AddAirport fills together: a tree of region, country,
 * state and city, and an index by ICAO id. Each judges duplicates by its own key, so the two can
 * hold different numbers of airports. Counting walks the tree alone and lookup by id uses the
 * index alone. The airlines by country are a separate table that clearing the directory leaves in
 * place.
 */
#include "airports/airport_directory.h"

#include <algorithm>

#include "core/text.h"

namespace {

const std::string kDefaultState = "Default";

char16_t CodeUnit(char byte) {
    return Windows1252ToUtf16(static_cast<unsigned char>(byte));
}

}  // namespace

bool CodePageNameLess::operator()(const std::string& left, const std::string& right) const {
    const size_t common = std::min(left.size(), right.size());
    for (size_t i = 0; i < common; ++i) {
        const unsigned char x = static_cast<unsigned char>(left[i]);
        const unsigned char y = static_cast<unsigned char>(right[i]);
        if (x == y) {
            continue;
        }
        // ASCII is its own code unit; only the upper half needs the table.
        if (x < 0x80 && y < 0x80) {
            return x < y;
        }
        const char16_t a = CodeUnit(left[i]);
        const char16_t b = CodeUnit(right[i]);
        if (a != b) {
            return a < b;
        }
    }
    // Reached when no shared position decided: "York" sorts before "Yorkshire", and equal names
    // give false, as std::map's strict ordering demands.
    return left.size() < right.size();
}

bool AirportDirectory::AddAirport(const std::string& region, const std::string& country,
                                  const std::string& state, const std::string& city,
                                  const std::string& name, const std::string& icao) {
    const std::string& stateName = state.empty() ? kDefaultState : state;
    // Readers add a city's airports one after another, so the city of the
    // last airport is kept instead of walking the four levels again.
    if (!lastCity_.airports || lastCity_.city != city || lastCity_.state != stateName ||
        lastCity_.country != country || lastCity_.region != region) {
        // operator[] creates whichever levels are missing. The pointer stays good while other
        // places are added, because std::map does not move its elements on insertion.
        lastCity_.airports = &regions_[region][country][stateName][city];
        lastCity_.region = region;
        lastCity_.country = country;
        lastCity_.state = stateName;
        lastCity_.city = city;
    }
    lastCity_.airports->try_emplace(name, icao);
    // Done even when the name was already taken in the city: "Main" with AAAA, then "Main" with
    // BBBB, leaves only AAAA in the tree but both ids in the index.
    const auto [entry, added] = airportIndex_.try_emplace(icao);
    if (added) {
        entry->second = AirportEntry{name, city, stateName, country, region};
    }
    return true;
}

bool AirportDirectory::LookupAirport(const std::string& icao, AirportEntry& out) const {
    const auto it = airportIndex_.find(icao);
    if (it == airportIndex_.end()) {
        return false;
    }
    out = it->second;
    return true;
}

DirectoryCounts AirportDirectory::CountDirectory() const {
    DirectoryCounts counts;
    counts.regions = regions_.size();
    for (const auto& [regionName, countries] : regions_) {
        counts.countries += countries.size();
        for (const auto& [countryName, states] : countries) {
            counts.states += states.size();
            for (const auto& [stateName, cities] : states) {
                counts.cities += cities.size();
                for (const auto& [cityName, airports] : cities) {
                    counts.airports += airports.size();
                }
            }
        }
    }
    return counts;
}

void AirportDirectory::ClearDirectory() {
    // The pointer leads into regions_, so it must go too; otherwise adding to the same city again
    // would write into a destroyed map.
    lastCity_.airports = nullptr;
    regions_.clear();
    airportIndex_.clear();
}

const std::set<std::string>* AirportDirectory::FindCountryAirlines(
    const std::string& country) const {
    const auto it = nationalities_.find(country);
    // Points into the table itself, so it is valid only while that country's entry exists.
    return it == nationalities_.end() ? nullptr : &it->second;
}

#include "airports/airport_directory.h"

#include <algorithm>

#include "core/text.h"

namespace {

char16_t CodeUnit(char byte) {
    return Windows1252ToUtf16(static_cast<unsigned char>(byte));
}

}  // namespace

bool CodePageNameLess::operator()(const std::string& left, const std::string& right) const {
    const size_t common = std::min(left.size(), right.size());
    for (size_t i = 0; i < common; ++i) {
        const char16_t a = CodeUnit(left[i]);
        const char16_t b = CodeUnit(right[i]);
        if (a != b) {
            return a < b;
        }
    }
    return left.size() < right.size();
}

bool AirportDirectory::AddAirport(const std::string& region, const std::string& country,
                                  const std::string& state, const std::string& city,
                                  const std::string& name, const std::string& icao) {
    const std::string stateName = state.empty() ? std::string("Default") : state;
    regions_[region][country][stateName][city].try_emplace(name, icao);
    airportIndex_.try_emplace(icao, AirportEntry{name, city, stateName, country, region});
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
    regions_.clear();
    airportIndex_.clear();
}

const std::set<std::string>* AirportDirectory::FindCountryAirlines(
    const std::string& country) const {
    const auto it = nationalities_.find(country);
    return it == nationalities_.end() ? nullptr : &it->second;
}

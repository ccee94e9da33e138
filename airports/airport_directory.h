#pragma once

#include <cstddef>
#include <map>
#include <set>
#include <string>

// One airport of the index by ICAO id.
struct AirportEntry {
    std::string name;
    std::string city;
    std::string state;
    std::string country;
    std::string region;

    bool operator==(const AirportEntry&) const = default;
};

// Orders region, country and state names as the system's 16-bit strings
// would sort: every byte taken as its Windows-1252 code unit, compared unit by
// unit, a proper prefix first. Plain ASCII names sort in byte order, but a
// name with "\x80" (the euro sign, U+20AC) sorts after one with "\xE9" (é).
struct CodePageNameLess {
    bool operator()(const std::string& left, const std::string& right) const;
};

// airport name -> ICAO id
using AirportMap = std::map<std::string, std::string>;
using CityMap = std::map<std::string, AirportMap>;
using StateMap = std::map<std::string, CityMap, CodePageNameLess>;
using CountryMap = std::map<std::string, StateMap, CodePageNameLess>;
using RegionMap = std::map<std::string, CountryMap, CodePageNameLess>;
using AirportIndex = std::map<std::string, AirportEntry>;
// country name -> airline names (air_nat.cfg)
using NationalityTable = std::map<std::string, std::set<std::string>>;

// Node counts of the hierarchy, not distinct names.
struct DirectoryCounts {
    std::size_t regions = 0;
    std::size_t countries = 0;
    std::size_t states = 0;
    std::size_t cities = 0;
    std::size_t airports = 0;
};

class AirportDirectory {
  public:
    // An empty state is stored as "Default". The first airport of a name in
    // a city, and the first place of an ICAO id in the index, win. Always true.
    bool AddAirport(const std::string& region, const std::string& country, const std::string& state,
                    const std::string& city, const std::string& name, const std::string& icao);

    // Exact match of the ICAO id; `out` is left as it was when not found.
    bool LookupAirport(const std::string& icao, AirportEntry& out) const;

    DirectoryCounts CountDirectory() const;

    // Empties the hierarchy and the index; the nationalities stay, since
    // only reading air_nat.cfg replaces them.
    void ClearDirectory();

    const RegionMap& regions() const { return regions_; }
    const AirportIndex& airportIndex() const { return airportIndex_; }
    NationalityTable& nationalities() { return nationalities_; }
    const NationalityTable& nationalities() const { return nationalities_; }

    // The airlines of a country, or nullptr when air_nat.cfg names none.
    const std::set<std::string>* FindCountryAirlines(const std::string& country) const;

  private:
    // Where the last airport went. A copy of the directory starts without
    // it, since it points into this directory's own hierarchy.
    struct LastCity {
        LastCity() = default;
        LastCity(const LastCity&) {}
        LastCity& operator=(const LastCity&) {
            airports = nullptr;
            return *this;
        }
        std::string region, country, state, city;
        AirportMap* airports = nullptr;
    };

    RegionMap regions_;
    AirportIndex airportIndex_;
    NationalityTable nationalities_;
    LastCity lastCity_;
};

#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/csv.h"

// The reference data the sample is made from: data/airports.csv and
// data/airlines.csv, comma separated with standard quoting and one header:
//
//   icao,name,city,state,country,region,latitude,longitude,elevation_ft,size
//   KSEA,Seattle Tacoma International Airport,Seattle,Washington,United States,North
//   America,47.449,-122.309,433,large
//
//   icao,name,callsign,country
//   BAW,British Airways,SPEEDBIRD,United Kingdom

struct SampleAirport {
    std::string icao;
    std::string name;
    std::string city;   // may be empty
    std::string state;  // may be empty
    std::string country;
    std::string region;
    double latitude = 0;
    double longitude = 0;
    int elevationFeet = 0;  // 0 when the data leave it empty
    bool large = false;     // size "large"; everything else is medium
};

struct SampleAirline {
    std::string icao;
    std::string name;
    std::string callsign;
    std::string country;
};

// Both loaders throw std::runtime_error with a reason that names the file and
// the line when the data do not have the expected columns or values.
std::vector<SampleAirport> LoadAirports(std::string_view text, const std::string& fileName);
std::vector<SampleAirline> LoadAirlines(std::string_view text, const std::string& fileName);

// The first airline of each ICAO code (the data hold a few codes twice).
std::map<std::string, const SampleAirline*> IndexAirlines(
    const std::vector<SampleAirline>& airlines);

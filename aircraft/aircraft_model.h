#pragma once

#include <map>
#include <string>

// One paint variation of an installed aircraft: one [fltsim.N] section of
// its aircraft.cfg.
struct AircraftEntry {
    std::string title;
    std::string atcAirline;
    std::string atcId;
    std::string uiManufacturer;
    std::string uiType;
    std::string uiVariation;
    // Windows path of the aircraft.cfg the entry was read from.
    std::string location;
    bool useForAi = true;
};

// One aircraft folder, that is one aircraft.cfg, with its variations by title.
struct AircraftModel {
    std::string atcType;
    std::string atcModel;
    std::string category;
    std::map<std::string, AircraftEntry> variations;
};

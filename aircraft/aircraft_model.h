#pragma once

#include <map>
#include <string>
#include <vector>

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

// The variations the aircraft window lists for a type of its tree: those of
// exactly this manufacturer and type, byte for byte, in every model whatever
// its category, models in catalogue order and each model's variations in
// title order. The pointers are into `models` and last as long as it is not
// changed.
std::vector<AircraftEntry*> VariationsOfType(std::vector<AircraftModel>& models,
                                             const std::string& manufacturer,
                                             const std::string& type);

// The variations the aircraft window lists for a category of its tree, or
// for a manufacturer under one: those of the models of exactly this category
// (and, with `manufacturer`, of exactly this manufacturer), in catalogue and
// title order, as the tree shows them below the node.
std::vector<AircraftEntry*> VariationsOfCategory(std::vector<AircraftModel>& models,
                                                 const std::string& category,
                                                 const std::string* manufacturer = nullptr);

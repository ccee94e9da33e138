/*
 * Gathers pointers to catalogue entries by walking the models in order and, within each, the
 * title-sorted map, so callers can change the stored entries through the result.
 */
#include "aircraft/aircraft_model.h"

std::vector<AircraftEntry*> VariationsOfType(std::vector<AircraftModel>& models,
                                             const std::string& manufacturer,
                                             const std::string& type) {
    std::vector<AircraftEntry*> found;
    for (AircraftModel& model : models) {
        // Binding by reference matters: the address pushed below must be that of the entry in the
        // map, not of a copy that ends with the loop pass.
        for (auto& [title, entry] : model.variations) {
            if (entry.uiManufacturer == manufacturer && entry.uiType == type) {
                found.push_back(&entry);
            }
        }
    }
    return found;
}

std::vector<AircraftEntry*> VariationsOfCategory(std::vector<AircraftModel>& models,
                                                 const std::string& category,
                                                 const std::string* manufacturer) {
    std::vector<AircraftEntry*> found;
    for (AircraftModel& model : models) {
        if (model.category != category) {
            continue;
        }
        for (auto& [title, entry] : model.variations) {
            // A null manufacturer lets every entry of the category through, while an empty string
            // matches only entries without one.
            if (!manufacturer || entry.uiManufacturer == *manufacturer) {
                found.push_back(&entry);
            }
        }
    }
    return found;
}

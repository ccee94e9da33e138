/*
 * Checks that VariationsOfType finds the entries of one manufacturer and type across a hand-made
 * catalogue, and that it hands out pointers into that catalogue rather than copies. Model builds
 * the catalogue from short texts, and Titles turns a result back into names whose order can be
 * compared.
 */
#include "aircraft/aircraft_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each pair is a title and "manufacturer/type", split at the first slash. The slash is required:
// without it both fields would get the whole text, because npos + 1 wraps round to 0.
AircraftModel Model(const std::string& category,
                    std::vector<std::pair<std::string, std::string>> variations) {
    AircraftModel model;
    model.category = category;
    for (const auto& [title, manufacturerAndType] : variations) {
        AircraftEntry entry;
        entry.title = title;
        const size_t slash = manufacturerAndType.find('/');
        entry.uiManufacturer = manufacturerAndType.substr(0, slash);
        entry.uiType = manufacturerAndType.substr(slash + 1);
        model.variations.emplace(title, entry);
    }
    return model;
}

std::vector<std::string> Titles(const std::vector<AircraftEntry*>& entries) {
    std::vector<std::string> titles;
    for (const AircraftEntry* entry : entries) {
        titles.push_back(entry->title);
    }
    return titles;
}

}  // namespace

// A type of the tree lists its variations from every category it appears
// under, in catalogue order and then title order, matched byte for byte.
TEST(VariationsOfType, GathersTheTypeAcrossCategoriesByExactBytes) {
    std::vector<AircraftModel> models = {
        Model("Jet",
              {{"B737 KLM", "Boeing/737"}, {"B737 BA", "Boeing/737"}, {"B747", "Boeing/747"}}),
        Model("Heavy", {{"B737 Cargo", "Boeing/737"}, {"A320", "Airbus/320"}}),
        Model("Jet", {{"B737 lower", "boeing/737"}, {"B737 blank", "Boeing/737 "}}),
    };
    const struct {
        const char* manufacturer;
        const char* type;
        std::vector<std::string> titles;
    } cases[] = {
        {"Boeing", "737", {"B737 BA", "B737 KLM", "B737 Cargo"}},
        {"boeing", "737", {"B737 lower"}},
        {"Boeing", "737 ", {"B737 blank"}},
        {"Airbus", "737", {}},
        {"", "", {}},
    };
    // Manufacturer and type must match in the same entry: Airbus and 737 both occur, but never
    // together, so that case expects nothing.
    for (const auto& c : cases) {
        EXPECT_EQ(Titles(VariationsOfType(models, c.manufacturer, c.type)), c.titles)
            << c.manufacturer << "/" << c.type;
    }
    // The list's check boxes change the catalogue through what it is given.
    VariationsOfType(models, "Airbus", "320").front()->useForAi = false;
    EXPECT_FALSE(models[1].variations.at("A320").useForAi);
}

/*
 * Flattens the nested region, country, state and city maps into one list by walking them depth
 * first, so every parent is appended before its children.
 */
#include "airports/directory_tree.h"

std::vector<DirectoryTreeItem> DirectoryTreeItems(const AirportDirectory& directory) {
    std::vector<DirectoryTreeItem> items;
    for (const auto& [region, countries] : directory.regions()) {
        items.push_back({0, 0, region});
        for (const auto& [country, states] : countries) {
            items.push_back({1, 1, country});
            for (const auto& [state, cities] : states) {
                const bool shown = state != "Default";
                if (shown) {
                    items.push_back({2, 2, state});
                }
                // Without a state item the cities move up one depth: under "Default" a city gets 2
                // and its airports 3, otherwise 3 and 4. The image does not shift with them.
                const int cityDepth = shown ? 3 : 2;
                for (const auto& [city, airports] : cities) {
                    items.push_back({cityDepth, 3, city});
                    for (const auto& [name, icao] : airports) {
                        items.push_back({cityDepth + 1, 4, name + " (" + icao + ")"});
                    }
                }
            }
        }
    }
    return items;
}

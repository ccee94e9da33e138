#pragma once

#include <string>
#include <vector>

#include "airports/airport_directory.h"

// One item of the scenery window's tree, in the order the items are
// appended: `depth` 0 is a top-level item, and an item's parent is the
// nearest earlier item of one depth less. `image` is the level it shows
// (0 region, 1 country, 2 state, 3 city, 4 airport).
struct DirectoryTreeItem {
    int depth = 0;
    int image = 0;
    std::string text;
};

// The hierarchy in key order at every level. A state named "Default" (what
// an airport without a state is filed under) gets no item: its cities stand
// directly below their country, at the state's place in the order.
// Airports read "name (ICAO)".
std::vector<DirectoryTreeItem> DirectoryTreeItems(const AirportDirectory& directory);

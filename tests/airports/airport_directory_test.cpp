/*
 * Checks the rules by which AirportDirectory files airports: each one goes into a hierarchy of
 * region, country, state, city and name, and into an index by ICAO id. The two can differ when a
 * name or an id repeats, so the tests look at both, through ListAirports and the counts on one
 * side and LookupAirport on the other. The last tests fix the order of the hierarchy's keys, which
 * CodePageNameLess provides.
 */
#include "airports/airport_directory.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/airports/directory_listing.h"

namespace {

using Lines = std::vector<std::string>;

// Expected numbers run from regions down to airports.
void ExpectCounts(const AirportDirectory& directory, std::vector<std::size_t> expected) {
    const DirectoryCounts c = directory.CountDirectory();
    EXPECT_EQ((std::vector<std::size_t>{c.regions, c.countries, c.states, c.cities, c.airports}),
              expected);
}

}  // namespace

TEST(AirportDirectory, EmptyStateBecomesDefaultInHierarchyAndIndex) {
    AirportDirectory directory;
    // An empty state and the literal "Default" must meet in one node, hence one state and one city
    // for two airports. The listing follows the names, so Le Bourget comes before Orly although it
    // was added second.
    EXPECT_TRUE(directory.AddAirport("Europe", "France", "", "Paris", "Orly", "LFPO"));
    EXPECT_TRUE(directory.AddAirport("Europe", "France", "Default", "Paris", "Le Bourget", "LFPB"));
    EXPECT_EQ(ListAirports(directory), (Lines{"Europe/France/Default/Paris/Le Bourget=LFPB",
                                              "Europe/France/Default/Paris/Orly=LFPO"}));
    AirportEntry entry;
    ASSERT_TRUE(directory.LookupAirport("LFPO", entry));
    EXPECT_EQ(entry, (AirportEntry{"Orly", "Paris", "Default", "France", "Europe"}));
    ExpectCounts(directory, {1, 1, 1, 1, 2});
}

TEST(AirportDirectory, FirstAirportOfANameAndFirstPlaceOfAnIcaoIdWin) {
    AirportDirectory directory;
    directory.AddAirport("Europe", "France", "S", "Paris", "Orly", "LFPO");
    // An exact repeat changes nothing: every count stays at 1.
    directory.AddAirport("Europe", "France", "S", "Paris", "Orly", "LFPO");
    ExpectCounts(directory, {1, 1, 1, 1, 1});

    // Same name in one city: one node, both ids indexed.
    directory.AddAirport("Europe", "France", "S", "Paris", "Orly", "XXXX");
    // Same id in another city: two nodes, the index keeps the first place.
    directory.AddAirport("Europe", "France", "S", "Lyon", "Other Orly", "LFPO");
    // Orly still shows LFPO, because XXXX came second under that name and did not replace it.
    EXPECT_EQ(ListAirports(directory),
              (Lines{"Europe/France/S/Lyon/Other Orly=LFPO", "Europe/France/S/Paris/Orly=LFPO"}));
    AirportEntry entry;
    ASSERT_TRUE(directory.LookupAirport("XXXX", entry));
    EXPECT_EQ(entry.city, "Paris");
    // The later entry in Lyon does not move the id; the lookup still gives Paris. With XXXX the
    // index then holds two ids, while the hierarchy has two airports with the same id.
    ASSERT_TRUE(directory.LookupAirport("LFPO", entry));
    EXPECT_EQ(entry, (AirportEntry{"Orly", "Paris", "S", "France", "Europe"}));
    EXPECT_EQ(directory.airportIndex().size(), 2u);
}

TEST(AirportDirectory, CountsNodesNotDistinctNames) {
    AirportDirectory directory;
    ExpectCounts(directory, {0, 0, 0, 0, 0});
    directory.AddAirport("Europe", "Turkey", "", "Istanbul", "Ataturk", "LTBA");
    directory.AddAirport("Asia", "Turkey", "", "Ankara", "Esenboga", "LTAC");
    directory.AddAirport("Asia", "Turkey", "", "Ankara", "Etimesgut", "LTAD");
    // Empty strings are accepted at every level and make nodes of their own. With Turkey counted
    // once in each of two regions, that gives 3 regions, 3 countries and 1 + 2 + 1 = 4 airports.
    directory.AddAirport("", "", "", "", "", "");
    ExpectCounts(directory, {3, 3, 3, 3, 4});
}

TEST(AirportDirectory, LookupLeavesTheOutputAloneWhenNotFound) {
    AirportDirectory directory;
    directory.AddAirport("Europe", "France", "", "Paris", "Orly", "LFPO");
    // Every field is filled, so a lookup that cleared or partly wrote its output would be noticed.
    // The ids tried differ from LFPO by case, by length or by a trailing blank.
    const AirportEntry before{"n", "c", "s", "k", "r"};
    for (const char* icao : {"lfpo", "LFP", "LFPO ", ""}) {
        AirportEntry entry = before;
        EXPECT_FALSE(directory.LookupAirport(icao, entry)) << icao;
        EXPECT_EQ(entry, before) << icao;
    }
}

TEST(AirportDirectory, ClearEmptiesHierarchyAndIndexButKeepsNationalities) {
    AirportDirectory directory;
    directory.nationalities()["France"] = {"Air France"};
    directory.AddAirport("Europe", "France", "", "Paris", "Orly", "LFPO");
    directory.ClearDirectory();
    directory.AddAirport("Europe", "France", "", "Lyon", "Saint-Exupery", "LFLL");
    AirportEntry entry;
    EXPECT_FALSE(directory.LookupAirport("LFPO", entry));
    EXPECT_EQ(ListAirports(directory), (Lines{"Europe/France/Default/Lyon/Saint-Exupery=LFLL"}));
    ExpectCounts(directory, {1, 1, 1, 1, 1});
    // A country without an entry gives a null pointer, so the pointer is asserted before it is
    // dereferenced. Country names are matched with regard to case.
    ASSERT_NE(directory.FindCountryAirlines("France"), nullptr);
    EXPECT_EQ(*directory.FindCountryAirlines("France"), std::set<std::string>{"Air France"});
    EXPECT_EQ(directory.FindCountryAirlines("france"), nullptr);
    EXPECT_EQ(directory.FindCountryAirlines("Spain"), nullptr);
}

TEST(AirportDirectory, RegionCountryAndStateSortAsCodePageText) {
    // "\x80" is the euro sign (U+20AC) and "\xE9" is é (U+00E9): byte order
    // puts the euro first, the 16-bit order puts é first. "\xC9" is É.
    AirportDirectory directory;
    // The same text serves for every level, so each region holds exactly one country and one
    // state. The shared id "X" does not keep any node from being added.
    for (const std::string name : {"Z", "\xC9", "\x80", "\xE9", "a", "A", "Fr", "France", ""}) {
        directory.AddAirport(name, name, name, name, name, "X");
    }
    // Sorted by 16-bit value: É is 0xC9, é is 0xE9 and the euro sign 0x20AC, so the euro comes
    // last. A prefix comes before the longer name, as Fr before France.
    const Lines expectedKeys = {"", "A", "Fr", "France", "Z", "a", "\xC9", "\xE9", "\x80"};
    Lines regions, countries, states;
    // Walks the maps in their own order. Countries and states are listed region by region, which
    // puts "Default", the state under the empty region, at the front.
    for (const auto& [region, countryMap] : directory.regions()) {
        regions.push_back(region);
        for (const auto& [country, stateMap] : countryMap) {
            countries.push_back(country);
            for (const auto& [state, cities] : stateMap) {
                states.push_back(state);
            }
        }
    }
    EXPECT_EQ(regions, expectedKeys);
    EXPECT_EQ(countries, expectedKeys);
    // The empty state is stored as "Default".
    EXPECT_EQ(states, (Lines{"Default", "A", "Fr", "France", "Z", "a", "\xC9", "\xE9", "\x80"}));

    // Cities and airport names keep plain byte order.
    AirportDirectory cities;
    // Region, country and state are the same for all three, so only the order of the cities
    // decides the listing. Here \x80 comes before \xE9, the reverse of the order among regions.
    for (const std::string name : {"\xE9", "\x80", "Z"}) {
        cities.AddAirport("R", "C", "S", name, name, name);
    }
    EXPECT_EQ(ListAirports(cities),
              (Lines{"R/C/S/Z/Z=Z", "R/C/S/\x80/\x80=\x80", "R/C/S/\xE9/\xE9=\xE9"}));
}

// Tries all 65536 pairs of one-byte names. Two names may be equivalent, neither less than the
// other, only if their bytes are equal; otherwise a map using this order would merge two different
// names into one key.
TEST(CodePageNameLess, IsAStrictOrderWhoseEquivalenceIsEquality) {
    const CodePageNameLess less;
    for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; ++b) {
            const std::string left(1, static_cast<char>(a));
            const std::string right(1, static_cast<char>(b));
            EXPECT_EQ(!less(left, right) && !less(right, left), a == b) << a << " " << b;
        }
    }
}

/*
 * Checks the loader of airport coordinates with small CSV files written for each case and then
 * with the bundled data. LoadAirportPositions fills the positions and a count of skipped rows, or
 * returns false with an error text; Find then looks an airport up by its id. A bad row costs only
 * itself, while a file without a usable header or with an unclosed quote fails as a whole.
 */
#include "airports/airport_positions.h"

#include <gtest/gtest.h>

#include "tests/support/test_support.h"

using testing_support::TempDir;
using testing_support::WriteFile;

// Columns in another order than the bundled file's, a name with a comma, and
// every kind of damaged row, each skipped and counted.
TEST(AirportPositions, ReadsTheColumnsByNameAndSkipsDamagedRows) {
    TempDir temp;
    // The bad values lie just past the limits, latitude 91 and longitude 181, while the last row
    // sits exactly on them at -180 and -90 and must be kept.
    WriteFile(temp / "airports.csv",
              "longitude,latitude,icao,size,country,name\n"
              "2.359,48.723,LFPO,large,France,\"Paris, Orly\"\n"
              "-122.309,47.449,KSEA,large,United States,Seattle\n"
              "10,91,XLAT,medium,Nowhere,Too far north\n"
              "181,0,XLON,medium,Nowhere,Too far east\n"
              "nan,0,XNAN,medium,Nowhere,Not a number\n"
              "1e0x,0,XBAD,medium,Nowhere,Trailing text\n"
              "1,1,,medium,Nowhere,No id\n"
              "1,1,XSHORT,medium\n"
              "-180,-90,SPOL,medium,Antarctica,South Pole\n");
    AirportPositions positions;
    std::string error;
    ASSERT_TRUE(LoadAirportPositions(temp / "airports.csv", positions, error)) << error;
    // Six skipped: two out of range, one nan, one with text after the number, one without an id
    // and one with too few fields. Nine rows less six leaves the three airports.
    EXPECT_EQ(positions.skippedRows, 6);
    ASSERT_EQ(positions.airports.size(), 3u);
    const AirportPosition* orly = positions.Find("LFPO");
    ASSERT_NE(orly, nullptr);
    EXPECT_EQ(orly->name, "Paris, Orly");
    EXPECT_EQ(orly->country, "France");
    EXPECT_DOUBLE_EQ(orly->latitude, 48.723);
    EXPECT_DOUBLE_EQ(orly->longitude, 2.359);
    ASSERT_NE(positions.Find("SPOL"), nullptr);
    EXPECT_DOUBLE_EQ(positions.Find("SPOL")->latitude, -90);
    EXPECT_EQ(positions.Find("XLAT"), nullptr);
    // The id must match in case as well.
    EXPECT_EQ(positions.Find("lfpo"), nullptr);
}

TEST(AirportPositions, AFileThatCannotServeIsAnErrorNamingIt) {
    TempDir temp;
    const struct {
        const char* name;
        const char* bytes;  // nullptr: no file
        const char* reason;
    } cases[] = {
        {"missing.csv", nullptr, "cannot open"},
        {"empty.csv", "", "the file is empty"},
        {"no_longitude.csv", "icao,name,country,latitude\nLFPO,Orly,France,48\n",
         "the first line names no column \"longitude\""},
        {"open_quote.csv", "icao,name,country,latitude,longitude\nLFPO,\"Orly,France,1,2\n",
         "line 2: a quoted field never ends"},
    };
    for (const auto& c : cases) {
        if (c.bytes != nullptr) {
            WriteFile(temp / c.name, c.bytes);
        }
        AirportPositions positions;
        std::string error;
        EXPECT_FALSE(LoadAirportPositions(temp / c.name, positions, error)) << c.name;
        // The full path must appear in the error, not just the file's name.
        EXPECT_NE(error.find((temp / c.name).string()), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_TRUE(positions.airports.empty());
    }
}

// The build tree holds the bundled data where an install does.
TEST(AirportPositions, TheBundledDataPlacesEveryAirport) {
    AirportPositions positions;
    std::string error;
    ASSERT_TRUE(LoadAirportPositions(DefaultAirportPositionsFile(), positions, error)) << error;
    // Rows that are skipped do not fail a load, so damage in the bundled file would go unnoticed
    // without this check.
    EXPECT_EQ(positions.skippedRows, 0);
    EXPECT_EQ(positions.airports.size(), 4838u);
    ASSERT_NE(positions.Find("AGGH"), nullptr);
    EXPECT_EQ(positions.Find("AGGH")->name, "Honiara International Airport");
}

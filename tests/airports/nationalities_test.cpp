/*
 * Checks how lines of the form country/airline,airline become a table of airline names by country.
 * The grammar cases feed strings straight to ReadNationalities, while the loading cases go through
 * air_nat.cfg in a temporary working folder. Those also record the status texts and messages in
 * order, and begin with an entry already in the table to show that loading replaces it.
 */
#include "airports/nationalities.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "tests/support/in_place_of_file.h"
#include "tests/support/test_support.h"

using testing_support::RecordingSink;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

// Starts from an empty table on each call, so no case sees the countries of another.
NationalityTable Read(const std::string& text) {
    std::istringstream in(text);
    NationalityTable table;
    ReadNationalities(in, table);
    return table;
}

}  // namespace

TEST(ReadNationalities, FollowsTheGrammar) {
    const struct {
        const char* text;
        NationalityTable expected;
    } cases[] = {
        {"", {}},
        {"France/Air France,Regional\r\n", {{"France", {"Air France", "Regional"}}}},
        // Blanks around the line go; a blank before "/" and after "," stays.
        {" \tFrance /Air France, Regional \t\r\n", {{"France ", {"Air France", " Regional"}}}},
        // Empty pieces are names too; later slashes belong to the names.
        {"Spain/,Iberia,,\n", {{"Spain", {"", "Iberia"}}}},
        {"Spain/\n", {{"Spain", {""}}}},
        {"Italy/Alitalia/Cityliner\n", {{"Italy", {"Alitalia/Cityliner"}}}},
        {"/\n", {}},
        {"x/\n", {{"x", {""}}}},
        // The first line of a country wins whole; nothing is merged.
        {"France/Air France\nFrance/Regional\n", {{"France", {"Air France"}}}},
        // Comments, one-character lines and lines without "/" are ignored.
        {"//France/Air France\n;Spain/Iberia\n/Italy/Alitalia\nA\n  B  \nGermany Lufthansa\n", {}},
        {"GLOBAL/Air Charter\nCanada/Air Canada",
         {{"GLOBAL", {"Air Charter"}}, {"Canada", {"Air Canada"}}}},
    };
    // In ",Iberia,," the three empty pieces yield a single empty name. "/" alone is a
    // one-character line and is dropped, while "x/" is long enough to count. The last case has no
    // line end after Canada, and that line must still be read.
    for (const auto& c : cases) {
        EXPECT_EQ(Read(c.text), c.expected) << c.text;
    }
}

TEST(LoadNationalities, ReadsAirNatCfgOfTheWorkingFolder) {
    TempDir dir;
    WriteFile(dir / "air_nat.cfg", "; countries\r\nFrance/Air France,Regional\r\n");
    AirportDirectory directory;
    // Spain is not in the file, so it must be gone after loading.
    directory.nationalities()["Spain"] = {"Iberia"};
    RecordingSink sink;
    EXPECT_TRUE(LoadNationalities(directory, WorkingFolder(dir.path()), sink));
    EXPECT_EQ(directory.nationalities(),
              (NationalityTable{{"France", {"Air France", "Regional"}}}));
    EXPECT_EQ(sink.events, (std::vector<std::string>{"status: Loading airlines..."}));
}

TEST(LoadNationalities, MissingFileIsReportedAndLeavesTheTableEmpty) {
    for (const InPlaceOfFile what : kNotAFile) {
        SCOPED_TRACE(Describe(what));
        TempDir dir;
        PutInPlaceOfFile(what, dir / "air_nat.cfg");
        AirportDirectory directory;
        directory.nationalities()["Spain"] = {"Iberia"};
        // This airport must outlive the failed load: only the nationalities are emptied.
        directory.AddAirport("Europe", "Spain", "", "Madrid", "Barajas", "LEMD");
        RecordingSink sink;
        EXPECT_FALSE(LoadNationalities(directory, WorkingFolder(dir.path()), sink));
        EXPECT_TRUE(directory.nationalities().empty());
        EXPECT_EQ(directory.airportIndex().size(), 1u);
        // The order matters here: the message comes between the two status texts, and the failure
        // status is the last one left showing.
        EXPECT_EQ(sink.events, (std::vector<std::string>{"status: Loading airlines...",
                                                         "message: air_nat.cfg is missing",
                                                         "status: Import failed."}));
        ASSERT_EQ(sink.messages.size(), 1u);
        EXPECT_EQ(sink.messages[0].caption, "Velmora");
        EXPECT_EQ(sink.messages[0].icon, MessageIcon::Error);
    }
}

/*
 * Tests how the text of a disassembled scenery file becomes airports in a directory. Containers
 * give a number and an ICAO code, and the name lists that follow tie that number to a name below
 * the region, country, state and city read last. An airport is stored only when both halves meet,
 * so the tests vary what is missing, repeated or misplaced on either side. ParseNameEntry, which
 * takes a single entry line apart, is checked on its own first.
 */
#include "airports/scenery_text.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "tests/airports/directory_listing.h"

namespace {

using Lines = std::vector<std::string>;

// Starts with an empty directory for each text and returns the listing in map order, not in the
// order of the entries.
Lines ReadText(const std::string& text) {
    std::istringstream in(text);
    AirportDirectory directory;
    ReadSceneryText(in, directory);
    return ListAirports(directory);
}

// An airport container as the disassembler writes it.
std::string Container(int number, const std::string& icao) {
    // The Position line is not filler: the reader expects ICAO_ID exactly two lines below the
    // Container line.
    return "Container( APT " + std::to_string(number) + " 0 0 )\n" + "  Position( 1 2 )\n" +
           "  ICAO_ID( \"" + icao + "\" )\n" + "EndContainer\n";
}

}  // namespace

TEST(ParseNameEntry, SplitsLevelNumberAndName) {
    // A line is refused only when "NameEntry( " with its blank is missing, and then all three
    // outputs stay as they were. Otherwise level and name are always replaced, the name by an
    // empty one if it lacks a closing quote. The number changes only if something follows the
    // level word, and "x7" gives 0.
    const struct {
        const char* line;
        bool ok;
        const char* level;
        int32_t number;  // 99 stands for "left as it was"
        const char* name;
    } cases[] = {
        {"  NameEntry( AIRPORT 12 \"Charles de Gaulle\" )", true, "AIRPORT", 12,
         "Charles de Gaulle"},
        {"NameEntry( REGION -3 \"\" )", true, "REGION", -3, ""},
        {"NameEntry( CITY 7 junk \"Paris\" x \"y\"", true, "CITY", 7, "Paris"},
        // Lines the disassembler does not write still give a level word.
        {"NameEntry( CITY 7 \"Paris", true, "CITY", 7, ""},
        {"NameEntry( CITY 7 Paris", true, "CITY", 7, ""},
        {"NameEntry( CITY 7", true, "CITY", 7, ""},
        {"NameEntry( CITY x7 \"Paris\"", true, "CITY", 0, "Paris"},
        {"NameEntry( CITY", true, "CITY", 99, ""},
        {"NameEntry( ", true, "", 99, ""},
        {"NameEntry(CITY 7 \"Paris\"", false, "old", 99, "old"},
        {"", false, "old", 99, "old"},
    };
    for (const auto& c : cases) {
        // Set again for each case, so that an output left alone can be told from one that was
        // emptied.
        std::string level = "old";
        std::string name = "old";
        int32_t number = 99;
        EXPECT_EQ(ParseNameEntry(c.line, level, number, name), c.ok) << c.line;
        EXPECT_EQ(level, c.level) << c.line;
        EXPECT_EQ(number, c.number) << c.line;
        EXPECT_EQ(name, c.name) << c.line;
    }
}

TEST(ReadSceneryText, PlacesAirportsUnderTheNamesBeforeThem) {
    // Number 12 appears twice and its first container wins, so "Again" gets LFPG and XXXX is never
    // stored. A new name clears the levels below it: after STATE "Ile" the city Paris is gone, and
    // after COUNTRY "Spain" the state as well. Level words count only in capitals, so "city" and
    // "TOWN" leave the place unchanged. Number 14 has no container and is dropped. The second list
    // starts with no place names but still knows the containers.
    const std::string text = Container(12, "LFPG") + Container(13, "LFPO") + Container(12, "XXXX") +
                             Container(20, "EGLL") +
                             "NameList( 5 )\r\n"
                             "  NameEntry( AIRPORT 20 \"Before Any Region\" )\r\n"
                             "  NameEntry( REGION 1 \"Europe\" )\r\n"
                             "  NameEntry( COUNTRY 2 \"France\" )\r\n"
                             "  NameEntry( CITY 3 \"Paris\" )\r\n"
                             "  NameEntry( AIRPORT 12 \"Charles de Gaulle\" )\r\n"
                             "  NameEntry( AIRPORT 14 \"No Container\" )\r\n"
                             "  NameEntry( STATE 4 \"Ile\" )\r\n"
                             "  NameEntry( AIRPORT 13 \"Orly\" )\r\n"
                             "  NameEntry( city 5 \"Lyon\" )\r\n"
                             "  NameEntry( TOWN 5 \"Lyon\" )\r\n"
                             "  NameEntry( CITY 6 \"Versailles\" )\r\n"
                             "  NameEntry( AIRPORT 13 \"Orly\" )\r\n"
                             "  NameEntry( COUNTRY 7 \"Spain\" )\r\n"
                             "  NameEntry( AIRPORT 12 \"Again\" )\r\n"
                             "EndNL\r\n"
                             "  NameEntry( AIRPORT 13 \"Outside\" )\r\n"
                             "NameList( 1 )\n"
                             "  NameEntry( AIRPORT 13 \"Second List\" )\n";
    EXPECT_EQ(
        ReadText(text),
        (Lines{"//Default//Before Any Region=EGLL", "//Default//Second List=LFPO",
               "Europe/France/Default/Paris/Charles de Gaulle=LFPG", "Europe/France/Ile//Orly=LFPO",
               "Europe/France/Ile/Versailles/Orly=LFPO", "Europe/Spain/Default//Again=LFPG"}));
}

TEST(ReadSceneryText, ContainerWithoutIcaoIdTwoLinesLaterStopsTheFile) {
    // The stop takes effect before the list is reached, so even the complete container 1 yields no
    // airport. In the last check the file ends before a second line after the container exists.
    const std::string list =
        "NameList( 1 )\n  NameEntry( AIRPORT 1 \"First\" )\n"
        "  NameEntry( AIRPORT 2 \"Second\" )\nEndNL\n";
    EXPECT_EQ(ReadText(Container(1, "AAAA") + Container(2, "BBBB") + list),
              (Lines{"//Default//First=AAAA", "//Default//Second=BBBB"}));
    // The marker one line early does not count.
    EXPECT_EQ(
        ReadText(Container(1, "AAAA") + "Container( APT 2 )\n  ICAO_ID( \"BBBB\" )\n\n" + list),
        Lines{});
    EXPECT_EQ(ReadText(Container(1, "AAAA") + "Container( APT 2 )\n  x\n"), Lines{});
}

TEST(ReadSceneryText, OddLinesNeitherStopNorFail) {
    // Both containers are still usable: the first gives 7 and SEVEN, the second 0 and ZERO. The
    // bare CITY and the COUNTRY without quotes give empty names, so all three airports end up
    // under "Europe//Default//". The AIRPORT line without a number takes the 7 that the REGION
    // line left behind.
    const std::string text =
        "Container( APT 7)\n x\n ICAO_ID( \"SEVEN\n"  // no blank after the number, no closing quote
        "Container( APT  8 )\n x\n ICAO_ID( \"ZERO\" )\n"  // the number text is empty
        "NameList(\n"                                      // not a list: no blank after "("
        "NameList( 1 )\n"
        "  NameEntry( REGION 7 \"Europe\" )\n"
        "  NameEntry( AIRPORT\n"  // the last number read, 7, and an empty name
        "  NameEntry( CITY\n"     // an empty city
        "  NameEntry( AIRPORT 0 \"Zero\"\n"
        "  NameEntry( COUNTRY 3 France\n"
        "  NameEntry( AIRPORT 7 \"Country Without Quotes\"\n"
        "  garbage\n";  // no EndNL: the list ends with the file
    EXPECT_EQ(ReadText(text),
              (Lines{"Europe//Default//=SEVEN", "Europe//Default//Country Without Quotes=SEVEN",
                     "Europe//Default//Zero=ZERO"}));
}

TEST(ReadSceneryText, ContainersBelongToTheirOwnFile) {
    AirportDirectory directory;
    // Both files go into the same directory, but number 1 is known only while the first one is
    // read, so the entry in the second finds no container.
    std::istringstream first(Container(1, "AAAA"));
    ReadSceneryText(first, directory);
    std::istringstream second("NameList( 1 )\n  NameEntry( AIRPORT 1 \"Elsewhere\" )\nEndNL\n");
    ReadSceneryText(second, directory);
    EXPECT_TRUE(directory.airportIndex().empty());
}

TEST(ReadSceneryText, NameHoldingTheListsEndMarkerIsStillAnEntry) {
    // The disassembler writes names as they are, so a place whose name holds
    // "EndNL" must not end the list and lose the airports after it.
    const std::string text = Container(1, "AAAA") + Container(2, "BBBB") +
                             "NameList( 3 )\r\n"
                             "  NameEntry( CITY 1 \"WendNL and EndNL\" )\r\n"
                             "  NameEntry( AIRPORT 1 \"EndNL Field\" )\r\n"
                             "  NameEntry( AIRPORT 2 \"After\" )\r\n"
                             "EndNL\r\n"
                             "  NameEntry( AIRPORT 2 \"Outside\" )\r\n";
    // Ending the list at the city line would lose both airports. The real EndNL line still ends
    // it, so "Outside" is not listed.
    EXPECT_EQ(ReadText(text), (Lines{"//Default/WendNL and EndNL/After=BBBB",
                                     "//Default/WendNL and EndNL/EndNL Field=AAAA"}));
}

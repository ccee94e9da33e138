#include "aircraft/category_rules.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "tests/support/in_place_of_file.h"
#include "tests/support/test_support.h"

using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

using Patterns = std::set<std::string>;

CategoryTable ReadRules(const std::string& text) {
    std::istringstream in(text);
    CategoryTable table;
    ReadCategoryRules(in, table);
    return table;
}

// A category given by its two pattern sets, as a table built from rules.
CategoryTable Table(std::initializer_list<AircraftCategory> categories) {
    CategoryTable table;
    for (const AircraftCategory& category : categories) {
        table[category.name] = category;
    }
    return table;
}

void ExpectTable(const CategoryTable& actual, const CategoryTable& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (const auto& [name, category] : expected) {
        const auto it = actual.find(name);
        ASSERT_NE(it, actual.end()) << "missing category '" << name << "'";
        EXPECT_EQ(it->second.name, name);
        EXPECT_EQ(it->second.trafficPatterns, category.trafficPatterns) << name;
        EXPECT_EQ(it->second.typePatterns, category.typePatterns) << name;
    }
}

const char* const kExampleRules =
    "; wide-body jets\r\n"
    "[Heavy]\r\n"
    "<\"747\" \"Jumbo\">\r\n"
    "BOEING 747\r\n"
    "Boeing 777\r\n"
    "[Commuter]\r\n";

}  // namespace

TEST(ReadCategoryRules, ReadsHeadersAngleLinesAndTypeLines) {
    ExpectTable(
        ReadRules(kExampleRules),
        Table({{"Heavy", {"747", "Jumbo"}, {"BOEING 747", "Boeing 777"}}, {"Commuter", {}, {}}}));
}

TEST(ReadCategoryRules, FollowsTheGrammarOnOddLines) {
    const struct {
        const char* rules;
        CategoryTable expected;
    } cases[] = {
        // Lines before the first header belong to no category.
        {"BOEING\n<\"x\">\n[A1]\n", Table({{"A1", {}, {}}})},
        // The first character of a header is dropped whatever it is, and the
        // name ends at the first "]" even when text follows.
        {"XHeavy]\n[Light] trailing\n", Table({{"Heavy", {}, {}}, {"Light", {}, {}}})},
        // "]" as first or second character gives the empty name.
        {"]\nA\n[]\nB\n", Table({{"", {}, {"A", "B"}}})},
        // A repeated header continues its category.
        {"[Heavy]\nB747\n[Light]\nC172\n[Heavy]\n<\"Jumbo\">\nB777\n",
         Table({{"Heavy", {"Jumbo"}, {"B747", "B777"}}, {"Light", {}, {"C172"}}})},
        // Blanks around a line go, blanks inside stay; ";" only comments at the start.
        {"[Jet]\n \t BOEING  747 ; big // note \t\r\n;comment\n\n",
         Table({{"Jet", {}, {"BOEING  747 ; big // note"}}})},
        // Quoted texts pair up; text outside quotes and a last lone quote are ignored.
        {"[Jet]\n<junk \"a b\" x \"\" \"c\" \"lone>\n", Table({{"Jet", {"a b", "", "c"}, {}}})},
        // The ">" must come after the first character; without it the line adds nothing.
        {"[Jet]\n<\"747\"\n<>\"after\"\n", Table({{"Jet", {}, {}}})},
        // A "]" anywhere makes a header, even in an angle-bracket line.
        {"[Jet]\n<\"a]b\">\n", Table({{"Jet", {}, {}}, {"\"a", {}, {}}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rules);
        ExpectTable(ReadRules(c.rules), c.expected);
    }
}

TEST(ClassifyAircraft, MatchesTypeAndModelWithoutRegardToCase) {
    const CategoryTable table = ReadRules(std::string(kExampleRules) + "[Prop]\nboeing 7\n");
    const struct {
        const char* type;
        const char* model;
        const char* expected;
    } cases[] = {
        {"Boeing", "747-400", "Heavy"},
        {"boeing", "777-200", "Heavy"},
        // The key joins type and model with one blank.
        {"Boeing 7", "", "Prop"},
        {"Boeing7", "47", "Unknown"},
        {"Cessna", "172", "Unknown"},
        {"", "", "Unknown"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ClassifyAircraft(table, c.type, c.model), c.expected)
            << c.type << " / " << c.model;
    }
}

TEST(ClassifyAircraft, FirstMatchingCategoryByNameOrderWins) {
    const struct {
        const char* rules;
        const char* expected;
    } cases[] = {
        {"[Heavy]\nBOEING\n[Airliner]\nboeing\n", "Airliner"},
        // Capitals sort before small letters.
        {"[airliner]\nBOEING\n[Heavy]\nboeing\n", "Heavy"},
        // A nameless category does not end the search.
        {"[]\nBOEING\n[Heavy]\n747\n", "Heavy"},
        {"[]\nBOEING\n", "Unknown"},
        // A one-letter category ends the search but is no usable name.
        {"[A]\nBOEING\n[Heavy]\n747\n", "Unknown"},
        {"[X]\nBOEING\n", "Unknown"},
        // A category without type patterns claims nothing.
        {"[Any]\n;nothing\n", "Unknown"},
        {"", "Unknown"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ClassifyAircraft(ReadRules(c.rules), "Boeing", "747-400"), c.expected) << c.rules;
    }
}

TEST(FindTrafficCategory, MatchesTitlesCaseSensitively) {
    const CategoryTable table = ReadRules(kExampleRules);
    EXPECT_EQ(FindTrafficCategory(table, "Boeing 747-400 Paint1"), "Heavy");
    EXPECT_EQ(FindTrafficCategory(table, "Jumbo"), "Heavy");
    EXPECT_EQ(FindTrafficCategory(table, "jumbo jet"), "");
    EXPECT_EQ(FindTrafficCategory(ReadRules("; only comments\n"), "Boeing 747"), "");
}

TEST(FindTrafficCategory, EmptyPatternClaimsEveryTitleNotClaimedBefore) {
    const CategoryTable table =
        ReadRules("[Commuter]\n<\"Dash\">\n[Heavy]\n<\"747\">\n[Other]\n<\"\">\n[Zeta]\n<\"Z\">\n");
    EXPECT_EQ(FindTrafficCategory(table, "Dash 8"), "Commuter");
    EXPECT_EQ(FindTrafficCategory(table, "Boeing 747"), "Heavy");
    EXPECT_EQ(FindTrafficCategory(table, "Zlin Z-42"), "Other");
    EXPECT_EQ(FindTrafficCategory(table, ""), "Other");
}

TEST(LoadCategoryRules, ReadsAirClassCfgOfTheWorkingFolder) {
    TempDir dir;
    WriteFile(dir / "air_class.cfg", kExampleRules);
    CategoryTable table;
    EXPECT_TRUE(LoadCategoryRules(WorkingFolder(dir.path()), table).complete());
    ExpectTable(table, ReadRules(kExampleRules));
}

// Whatever stands in the file's place, the rules are missing: the message
// names the folder looked in, and the caller decides what happens next.
TEST(LoadCategoryRules, AMissingFileIsHandedBackAsMissing) {
    for (const InPlaceOfFile what : kNotAFile) {
        SCOPED_TRACE(Describe(what));
        TempDir dir;
        PutInPlaceOfFile(what, dir / "air_class.cfg");
        CategoryTable table;
        const StageOutcome outcome = LoadCategoryRules(WorkingFolder(dir.path()), table);
        EXPECT_TRUE(outcome.missing());
        EXPECT_EQ(outcome.reason(),
                  "Cannot find air_class.cfg\n\nLooked for in the working folder " +
                      dir.path().string() + ". Name another with --work DIR.");
        EXPECT_TRUE(table.empty());
    }
}

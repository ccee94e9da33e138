/*
 * Runs GenerateTraffic end to end on hand-built records, with a real folder for report.txt and a
 * recording window in place of the real one. The fixture fills the records, a test sets up the
 * folder or the window's method, and the checks then read the report, the results and the
 * messages. Results from an earlier run are often put in first, so that a run which adds to them
 * or leaves them behind is noticed.
 */
#include "generation/generate_traffic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tests/generation/generation_fixture.h"
#include "tests/support/file_size_limit.h"

using namespace generation_testing;
using namespace testing_support;
using testing_support::FileSizeLimit;
namespace fs = std::filesystem;

namespace {

// Three categories with one installed title each; 9, 5 and 5 flights.
class GenerateTrafficTest : public ::testing::Test {
  protected:
    GenerateTrafficTest() {
        for (const auto& [category, old, title, flights] :
             {std::tuple{"Heli", "Bell old", "Heli Five", 5},
              std::tuple{"Jet", "Boeing old", "Jet Nine", 9},
              std::tuple{"Prop", "Dash old", "Prop Five", 5}}) {
            // The first four letters of the old title become the category's pattern: "Boeing old"
            // gives "Boei", which ties that aircraft to Jet.
            world.Rule(category, {std::string(old).substr(0, 4)});
            world.Model(category, {Variation(title, "Delta")});
            // The category name doubles as the aircraft key, so the plans below refer to "Heli",
            // "Jet" or "Prop" until the generation gives them new keys.
            world.Aircraft(category, "100", old);
            for (int i = 0; i < flights; ++i) {
                world.Plan(category, {"KSEA"});
            }
        }
        world.Airport("KSEA", "United States");
        world.Airlines("United States", {"Delta"});
    }

    // GoogleTest constructs the fixture anew for each test, so changes to the records, folder or
    // window do not carry over.
    TempDir folder;
    TrafficBuilder world;
    RecordingGenSink window;
    GenerationResults results;
};

// One entry in each container that Describe prints for results, so an empty description afterwards
// proves that all three were cleared.
GenerationResults SomeResults() {
    GenerationResults results;
    results.newPlanLines = {"AC#1,N1,100%,WEEK,IFR"};
    results.newAircraft["AC#1"] = NewAircraft{"100", "Earlier"};
    results.flightCounts["Earlier"] = 1;
    return results;
}

}  // namespace

TEST(AircraftListRows, PutsTheMostFlownFirstAndEqualCountsInTitleOrder) {
    EXPECT_EQ(
        AircraftListRows({{"Alpha", 5}, {"Bravo", 9}, {"Charlie", 5}, {"Delta", 12}}),
        (std::vector<AircraftListRow>{{"Delta", 12}, {"Bravo", 9}, {"Alpha", 5}, {"Charlie", 5}}));
    EXPECT_TRUE(AircraftListRows({}).empty());
}

TEST_F(GenerateTrafficTest, WritesTheReportAndShowsTheResults) {
    results = SomeResults();
    GenerateTraffic(world.records, WorkingFolder(folder.path()), window, results, 1);

    const std::string report = ReadFile(folder / "report.txt");
    EXPECT_EQ(report.substr(0, report.find("\r\n") + 2),
              "For flight \"KSEA,(United States,)\" for old aircraft Bell old was chosen Heli Five "
              "(MG# was 1)\r\n");
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 19);
    EXPECT_EQ(std::count(report.begin(), report.end(), '\r'), 19);
    // 5 + 9 + 5 flights; had the earlier plan line been kept, there would be 20.
    EXPECT_EQ(results.newPlanLines.size(), 19u);
    // The first plan was "Heli,N1,..."; its key alone has changed, and the rest of the line is
    // carried over.
    EXPECT_EQ(results.newPlanLines[0], "AC#1,N1,100%,WEEK,IFR,0/06:00,0/07:00,230,F,100,KSEA");
    // The window's list: the most flown first, titles as many times flown in
    // their order.
    EXPECT_EQ(AircraftListRows(results.flightCounts),
              (std::vector<AircraftListRow>{{"Jet Nine", 9}, {"Heli Five", 5}, {"Prop Five", 5}}));

    ASSERT_FALSE(window.events.empty());
    EXPECT_EQ(window.events.back(), "message: Generation complete. 19 plans generated.");
    EXPECT_EQ(window.messages.back().icon, MessageIcon::Information);
    EXPECT_EQ(window.messages.back().caption, "Velmora");
}

TEST_F(GenerateTrafficTest, ChoosesByTheMethodInTheMethodBox) {
    // Leaves a single flight, so the one title counted is the one the method chose.
    world.records.flightPlans.clear();
    world.Model("Jet", {Variation("Jet Other", "Delta")});
    world.Plan("Jet", {"KSEA"});
    // Candidates "Jet Nine", "Jet Other": evenly the last, seed 1 draws index 0.
    for (const auto& [method, chosen] : {std::pair{DistributionMethod::Evenly, "Jet Other"},
                                         std::pair{DistributionMethod::Randomly, "Jet Nine"}}) {
        window.method = method;
        GenerateTraffic(world.records, WorkingFolder(folder.path()), window, results, 1);
        // Comparing the whole map also shows that the second pass does not keep the first pass's
        // count.
        EXPECT_EQ(results.flightCounts, (std::map<std::string, int>{{chosen, 1}}))
            << static_cast<int>(method);
    }
}

TEST_F(GenerateTrafficTest, GeneratesNothingWhenTheReportCannotBeCreated) {
    // Neither a folder nor a device is ever replaced by the report.
    for (const bool folderInTheWay : {true, false}) {
        SCOPED_TRACE(folderInTheWay ? "a folder" : "a link to a device");
        // Clears what the previous pass put there; for a link, remove_all deletes the link and not
        // its target.
        fs::remove_all(folder / "report.txt");
        if (folderInTheWay) {
            fs::create_directory(folder / "report.txt");
        } else {
            fs::create_symlink("/dev/null", folder / "report.txt");
        }
        // A new sink for each pass, because the events are compared as a whole.
        RecordingGenSink sink;
        results = SomeResults();
        EXPECT_FALSE(GenerateTraffic(world.records, WorkingFolder(folder.path()), sink, results, 1)
                         .complete());
        EXPECT_EQ(Describe(results), "");
        EXPECT_EQ(sink.events, (std::vector<std::string>{"message: Cannot create report.txt."}));
        EXPECT_EQ(sink.messages[0].icon, MessageIcon::Error);
        // fs::status follows links, so a character device here means the link still leads to
        // /dev/null; a regular file in its place would show as regular.
        EXPECT_EQ(fs::status(folder / "report.txt").type(),
                  folderInTheWay ? fs::file_type::directory : fs::file_type::character);
    }
}

// The report is complete or not there: the earlier one stays whole.
TEST_F(GenerateTrafficTest, StopsWithNoResultsAndKeepsTheEarlierReportWhenTheDiskIsFull) {
    WriteFile(folder / "report.txt", "The report of an earlier run.\r\n");
    results = SomeResults();
    {
        // The report's first line takes 95 bytes, so nineteen of about that length come to some
        // 1,800, well past 512. The inner block ends the limit before the checks.
        FileSizeLimit full(512);
        EXPECT_FALSE(
            GenerateTraffic(world.records, WorkingFolder(folder.path()), window, results, 1)
                .complete());
    }
    EXPECT_EQ(Describe(results), "");
    ASSERT_EQ(window.messages.size(), 1u);
    EXPECT_EQ(window.messages[0].text,
              "Cannot write report.txt, so the generation was stopped and nothing was generated.");
    EXPECT_EQ(window.messages[0].icon, MessageIcon::Error);
    EXPECT_EQ(ReadFile(folder / "report.txt"), "The report of an earlier run.\r\n");
    // A single entry in the folder, the earlier report, means that no partly written file was left
    // beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

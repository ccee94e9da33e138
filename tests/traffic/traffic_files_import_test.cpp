// The import of the traffic text files already in the working folder, on
// small files that show each rule: what is counted, what the list shows and
// in which order, where progress is reported, and what a missing file leaves.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/test_support.h"
#include "tests/traffic/recording_traffic_window.h"
#include "traffic/traffic_import.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

// Both files share this one message, so it does not tell which is missing. The cases below also
// expect it when a folder holds a file's name.
const char* const kFilesMissing = "Cannot find the files after decompilation. Import has failed.";

// Two lines share a key, one has no quoted title, one is no aircraft line.
const std::string kAircraft =
    "AC#1,440,\"Boeing 737-400\"\r\n"
    "AC#2,300,\"Airbus A321 \"Star\" Alliance, Lufthansa\"\r\n"
    "AC#1,999,\"Boeing 737-400 again\"\r\n"
    "AC#3,120,no title\r\n"
    "not an aircraft line\r\n";

// The leading comma lets a leg follow the plan's fifth field or an earlier leg directly: "IFR" +
// Leg("KSEA") gives IFR,06:00,@07:10,230,F,1021,KSEA, a group of six fields with the airport last.
std::string Leg(const std::string& airport) {
    return ",06:00,@07:10,230,F,1021," + airport;
}

// KSEA is visited three times by one plan, XXXX is not in the directory, and
// EGLL and KPDX are used equally often. Bare LF, an empty line and a line
// without a comma are in between.
const std::string kPlans = "AC#1,N737VA,100%,24Hr,IFR" + Leg("KSEA") + Leg("KPDX") + Leg("KSEA") +
                           Leg("KSEA") + "\r\n" + "AC#2,D-AIRA,80%,WEEK,IFR" + Leg("EGLL") +
                           Leg("XXXX") + "\n" + "\r\n" + "no comma here\r\n" +
                           "AC#9,N208VM,50%,12HR,VFR" + Leg("KPDX") + Leg("EGLL") + "\r\n";

// A test starts with the leftovers of an earlier import and an empty working folder, and writes
// the files it needs itself. The tests that loop over cases replace window_ between imports, since
// it gathers calls from one to the next.
class TrafficFilesImport : public ::testing::Test {
  protected:
    // An import from the files never looks for the simulator: with this
    // prefix, a lookup would fail the import with its message.
    TrafficFilesImport() : noSimulator_("WINEPREFIX", (work_ / "no-prefix").string()) {
        AirportDirectory& directory = records_.airportDirectory;
        directory.AddAirport("North America", "United States", "Washington", "Seattle",
                             "Seattle-Tacoma International Airport", "KSEA");
        directory.AddAirport("North America", "United States", "Oregon", "Portland",
                             "Portland International Airport", "KPDX");
        directory.AddAirport("Europe", "United Kingdom", "England", "London",
                             "London Heathrow Airport", "EGLL");
        // What an earlier import left must not survive this one.
        records_.trafficAircraft["AC#7"] = {"AC#7", "1", "Old"};
        records_.flightPlans.push_back({"AC#7,OLD", "AC#7", {{"OLD"}}});
        records_.rows = {{"OLD", "Old", "Nowhere", 5}};
    }

    // The import also refreshes records_.rows, by way of ListedAsTheWindowDoes. Only whether it
    // was complete is handed back, so messages and texts have to be read from window_.
    bool Import(const fs::path& work) {
        return ImportTrafficFilesInto(window_, WorkingFolder(work), records_).complete();
    }
    bool Import() { return Import(work_.path()); }

    // Must stay declared before noSimulator_: members are built in this order, and noSimulator_
    // takes its path from work_.
    TempDir work_;
    ScopedEnv noSimulator_;
    ImportedTraffic records_;
    RecordingTrafficWindow window_;
};

// Shares its name with the Describe for messages; the argument's type picks the one that runs. An
// airport the directory does not know keeps its row, with empty name and country.
std::vector<std::string> Describe(const std::vector<TrafficAirportRow>& rows) {
    std::vector<std::string> lines;
    for (const TrafficAirportRow& row : rows) {
        lines.push_back(row.icao + "|" + row.name + "|" + row.country + "|" +
                        std::to_string(row.legs));
    }
    return lines;
}

TEST_F(TrafficFilesImport, CountsEveryAircraftLineAndListsAirportsByLegCount) {
    WriteFile(work_ / "Aircraft.txt", kAircraft);
    WriteFile(work_ / "FlightPlans.txt", kPlans);

    ASSERT_TRUE(Import());

    // Four of the five lines in kAircraft count: the repeated AC#1 and the untitled AC#3 are
    // included, the line without commas is not. The legs are 4 + 2 + 2 over the three plans.
    const std::string status = "Loaded 4 AI aircraft, 3 plans, 8 legs";
    EXPECT_EQ(window_.statusText, status);
    // KPDX comes before EGLL in kPlans, yet EGLL is listed first at two legs each, so a tie is not
    // settled by order of appearance.
    EXPECT_EQ(Describe(records_.rows),
              (std::vector<std::string>{
                  "KSEA|Seattle-Tacoma International Airport|United States|3",
                  "EGLL|London Heathrow Airport|United Kingdom|2",
                  "KPDX|Portland International Airport|United States|2",
                  "XXXX|||1",
              }));
    // The failure text is set at the start and replaced only at the end, so an import that stops
    // on the way already shows it. The final status goes to both places.
    EXPECT_EQ(window_.events,
              (std::vector<std::string>{"status: Clearing...", "statusText: Import Failed",
                                        "statusText: " + status, "status: " + status}));

    const auto& aircraft = records_.trafficAircraft;
    // Fewer than the four counted: the first AC#1 wins over its repeat, and AC#3 has no title to
    // make a record of.
    ASSERT_EQ(aircraft.size(), 2u);
    EXPECT_EQ(aircraft.at("AC#1").title, "Boeing 737-400");
    EXPECT_EQ(aircraft.at("AC#2").title, "Airbus A321 \"Star\" Alliance, Lufthansa");
    const auto& plans = records_.flightPlans;
    ASSERT_EQ(plans.size(), 3u);
    // This plan ends in a bare LF in the file; the stored text has no line ending.
    EXPECT_EQ(plans[1].line, "AC#2,D-AIRA,80%,WEEK,IFR" + Leg("EGLL") + Leg("XXXX"));
    // No aircraft has the key AC#9, and its plan is kept all the same.
    EXPECT_EQ(plans[2].aircraftKey, "AC#9");

    // Neither file was rewritten, and there was nothing to back up.
    EXPECT_EQ(ReadFile(work_ / "Aircraft.txt"), kAircraft);
    EXPECT_EQ(ReadFile(work_ / "FlightPlans.txt"), kPlans);
    EXPECT_TRUE(window_.messages.empty());
}

TEST_F(TrafficFilesImport, ReportsProgressAtEveryThousandthPlan) {
    const struct {
        int plans;
        std::vector<std::string> progress;
    } cases[] = {
        {999, {}},
        {1000, {"Loading AI Traffic, 1000 plans loaded"}},
        {2500, {"Loading AI Traffic, 1000 plans loaded", "Loading AI Traffic, 2000 plans loaded"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plans);
        // A fresh window drops the texts of the case before. records_ is not reset: plans left
        // over from the first case would turn the 1000 of the second into 1999.
        window_ = RecordingTrafficWindow();
        std::string plans;
        for (int i = 0; i < c.plans; ++i) {
            plans += "AC#1,N737VA,100%,24Hr,IFR" + Leg("KSEA") + "\r\n";
        }
        WriteFile(work_ / "Aircraft.txt", kAircraft);
        WriteFile(work_ / "FlightPlans.txt", plans);

        ASSERT_TRUE(Import());

        const std::string status = "Loaded 4 AI aircraft, " + std::to_string(c.plans) + " plans, " +
                                   std::to_string(c.plans) + " legs";
        std::vector<std::string> expected = {"Clearing..."};
        expected.insert(expected.end(), c.progress.begin(), c.progress.end());
        expected.push_back(status);
        // "Import Failed" does not appear here because it goes through SetStatusText, which
        // statusTexts does not record.
        EXPECT_EQ(window_.statusTexts, expected);
        EXPECT_EQ(Describe(records_.rows),
                  std::vector<std::string>{"KSEA|Seattle-Tacoma International Airport|United "
                                           "States|" +
                                           std::to_string(c.plans)});
    }
}

TEST_F(TrafficFilesImport, MissingFileStopsTheImportWithWhatWasReadSoFar) {
    const struct {
        const char* name;
        void (*prepare)(const fs::path& work);
        // Records in the map when the import stops: 2 if Aircraft.txt could be read before
        // FlightPlans.txt proved missing, 0 if Aircraft.txt itself could not.
        size_t aircraftKept;
    } cases[] = {
        {"no files", [](const fs::path&) {}, 0},
        {"only Aircraft.txt",
         [](const fs::path& work) { WriteFile(work / "Aircraft.txt", kAircraft); }, 2},
        {"FlightPlans.txt is a folder",
         [](const fs::path& work) {
             WriteFile(work / "Aircraft.txt", kAircraft);
             fs::create_directory(work / "FlightPlans.txt");
         },
         2},
        {"Aircraft.txt is a folder",
         [](const fs::path& work) {
             fs::create_directory(work / "Aircraft.txt");
             WriteFile(work / "FlightPlans.txt", kPlans);
         },
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder of its own for each case, so that a file written for one cannot complete the
        // pair of another.
        TempDir work;
        c.prepare(work.path());
        window_ = RecordingTrafficWindow();
        // Put back in each round, because the import before emptied them; otherwise the checks for
        // emptiness below would prove nothing from the second case on.
        records_.rows = {{"OLD", "Old", "Nowhere", 5}};
        records_.flightPlans.push_back({"AC#7,OLD", "AC#7", {{"OLD"}}});

        EXPECT_FALSE(Import(work.path()));

        EXPECT_EQ(Describe(window_.messages),
                  std::vector<std::string>{std::string("error|Velmora|") + kFilesMissing});
        EXPECT_EQ(window_.statusText, "Import Failed");
        EXPECT_EQ(window_.statusTexts, std::vector<std::string>{"Clearing..."});
        // The outcome is not complete, but the plans are gone, and then ListedAsTheWindowDoes
        // still rebuilds the list, here from no plans.
        EXPECT_TRUE(records_.rows.empty());
        // The last case expects 0 after the one before it left 2, so a failed import has to clear
        // the map too.
        EXPECT_EQ(records_.trafficAircraft.size(), c.aircraftKept);
        EXPECT_TRUE(records_.flightPlans.empty());
    }
}

}  // namespace

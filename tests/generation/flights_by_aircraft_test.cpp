#include "generation/flights_by_aircraft.h"

#include <gtest/gtest.h>

namespace {

// A plan line of `key` whose legs end at `airports`.
std::string PlanLine(const std::string& key, const std::vector<std::string>& airports) {
    std::string line = key + ",N" + key.substr(3) + ",100%,WEEK,IFR";
    for (const std::string& airport : airports) {
        line += ",0/06:00:00,0/07:10:00,230,F,1021," + airport;
    }
    return line;
}

std::vector<std::string> Shown(const std::vector<FlightRow>& rows) {
    std::vector<std::string> shown;
    for (const FlightRow& row : rows) {
        shown.push_back(row.from + " -> " + row.to + ": " + row.outcome);
    }
    return shown;
}

class FlightsOfAircraftTest : public testing::Test {
  protected:
    FlightsOfAircraftTest() {
        directory.AddAirport("Europe", "United Kingdom", "England", "London", "London Heathrow",
                             "EGLL");
        directory.AddAirport("Europe", "France", "", "Paris", "Orly", "LFPO");
        aircraft["AC#1"] = {"440", "Fokker 100 KLM"};
        for (int n = 10; n <= 19; ++n) {
            aircraft["AC#" + std::to_string(n)] = {"440", "Dash 8 " + std::to_string(n)};
            plans.push_back(PlanLine("AC#" + std::to_string(n), {"EGLL", "LFPO"}));
            outcomes.push_back(FlightOutcome::National);
        }
    }

    AirportDirectory directory;
    std::map<std::string, NewAircraft> aircraft;
    std::vector<std::string> plans;
    std::vector<FlightOutcome> outcomes;
};

}  // namespace

// Only plans whose aircraft reference is exactly AC#1 count, not those of
// AC#10 to AC#19; legs after the second are not shown; each shows the
// outcome of its own line, and a line past the outcomes none.
TEST_F(FlightsOfAircraftTest, ListsThePlansOfExactlyItsKeyInTheirOrder) {
    plans.insert(plans.begin() + 3, PlanLine("AC#1", {"EGLL", "LFPO", "EGLL"}));
    outcomes.insert(outcomes.begin() + 3, FlightOutcome::Worldwide);
    plans.push_back(PlanLine("AC#1", {"LFPO"}));
    outcomes.push_back(FlightOutcome::GeneralAviation);
    plans.push_back(PlanLine("AC#1", {"KXYZ", "EGLL"}));
    EXPECT_EQ(Shown(ListFlightsOfAircraft("Fokker 100 KLM", plans, outcomes, aircraft, directory)),
              (std::vector<std::string>{
                  "London Heathrow, United Kingdom (EGLL) -> Orly, France (LFPO): Worldwide",
                  "Orly, France (LFPO) -> : General aviation",
                  ",  (KXYZ) -> London Heathrow, United Kingdom (EGLL): ",
              }));
}

TEST_F(FlightsOfAircraftTest, ATitleWithoutAircraftListsNothing) {
    // A plan line that begins with a comma has an empty aircraft reference,
    // which the empty key of a missing title must not match.
    plans.push_back(",N0,100%,WEEK,IFR,0/06:00:00,0/07:10:00,230,F,1021,EGLL");
    for (const std::string title : {"", "fokker 100 KLM", "Fokker 100"}) {
        EXPECT_TRUE(ListFlightsOfAircraft(title, plans, outcomes, aircraft, directory).empty())
            << title;
    }
}

// Two keys with the same title: the first in key order is the aircraft.
TEST_F(FlightsOfAircraftTest, TheFirstKeyOfTheTitleIsTheAircraft) {
    aircraft["AC#2"] = {"440", "Dash 8 10"};
    plans.push_back(PlanLine("AC#2", {"LFPO"}));
    plans.push_back(PlanLine("AC#2", {"LFPO"}));
    // AC#10 sorts before AC#2, and flies one plan.
    EXPECT_EQ(ListFlightsOfAircraft("Dash 8 10", plans, outcomes, aircraft, directory).size(), 1u);
}

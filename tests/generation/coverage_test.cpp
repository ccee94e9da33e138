// What the generation counts of the flights it decides: hand-made traffic
// whose every figure is worked out in the comments, and the sample
// installation, where the counting must change nothing the run writes.

#include "generation/coverage.h"

#include <gtest/gtest.h>

#include <sstream>

#include "aircraft/aircraft_import.h"
#include "airports/afd_import.h"
#include "simulator/simulator_root.h"
#include "tests/aircraft/recording_aircraft_window.h"
#include "tests/airports/recording_scenery_window.h"
#include "tests/generation/generation_fixture.h"
#include "tests/support/programs.h"
#include "tests/traffic/recording_traffic_window.h"
#include "traffic/traffic_import.h"

using namespace generation_testing;
using namespace testing_support;

namespace {

// Three categories, Heli without an installed model; VIRGIN flies for two
// countries, and GLOBAL lists DELTA and SPEEDBIRD, airlines of countries.
void FillHandMadeTraffic(TrafficBuilder& world) {
    world.Rule("Jet", {"Boeing"});
    world.Rule("Prop", {"Dash"});
    world.Rule("Heli", {"Bell"});
    world.Model("Jet", {Variation("Jet Delta", "DELTA"), Variation("Jet Air Canada", "AIR CANADA"),
                        Variation("Jet Speedbird", "SPEEDBIRD", false)});
    world.Model("Prop", {Variation("Prop Cessna", ""), Variation("Prop Westjet", "WESTJET")});
    world.Airport("KSEA", "United States");
    world.Airport("KJFK", "United States");
    world.Airport("CYVR", "Canada");
    world.Airport("EGLL", "United Kingdom");
    world.Airport("LFPG", "France");
    world.Airport("NOWH", "Nowhere");
    world.Airlines("United States", {"DELTA", "UNITED", "VIRGIN"});
    world.Airlines("Canada", {"AIR CANADA", "WESTJET"});
    world.Airlines("United Kingdom", {"SPEEDBIRD", "VIRGIN"});
    world.Airlines("France", {"AIRFRANS"});
    world.Airlines("GLOBAL", {"DELTA", "SPEEDBIRD"});
    world.Aircraft("AC#1", "100", "Boeing old");
    world.Aircraft("AC#2", "200", "Dash old");
    world.Aircraft("AC#3", "300", "Bell old");
    world.Aircraft("AC#4", "400", "Glider old");

    world.Plan("AC#1", {"KSEA", "KJFK"});  // national: Jet Delta
    world.Plan("AC#1", {"CYVR", "KSEA"});  // national: Jet Delta or Jet Air Canada
    // Nothing of the United Kingdom or France (Jet Speedbird is not for AI):
    // worldwide, Jet Delta through GLOBAL, though DELTA is a country's.
    world.Plan("AC#1", {"EGLL", "LFPG"});
    // No airline at all, then GLOBAL alone: worldwide; ZZZZ is not in the
    // directory, so its country is the empty one.
    world.Plan("AC#1", {"NOWH", "ZZZZ"});
    // Neither the countries nor GLOBAL have a Prop: general aviation.
    world.Plan("AC#2", {"EGLL", "KJFK"});
    world.Plan("AC#2", {"CYVR"});  // national: Prop Westjet
    world.Plan("AC#3", {"LFPG"});  // no model at all: no replacement
    world.Plan("AC#3", {"KSEA"});  // no replacement
    world.Plan("AC#4", {"KSEA"});  // no category: dropped
    world.Plan("AC#9", {"KSEA"});  // not in Aircraft.txt: dropped
    world.Plan("AC#1", {"EGLL"});  // worldwide
}

}  // namespace

TEST(Coverage, CountsEveryOutcomeOfHandMadeTraffic) {
    TrafficBuilder world;
    FillHandMadeTraffic(world);
    const Outcome run = RunReplacement(&ReplaceTrafficAircraft, world.records);
    ASSERT_TRUE(run.written);
    EXPECT_EQ(Describe(run.results.coverage),
              "Summary: 11 flights: 3 national, 3 worldwide, 1 general aviation, 2 no "
              "replacement, 2 dropped\n"
              "Category: Jet: 5 flights: 2 national, 3 worldwide, 0 general aviation, 0 no "
              "replacement\n"
              // Two flights each, in name order.
              "Category: Heli: 2 flights: 0 national, 0 worldwide, 0 general aviation, 2 no "
              "replacement\n"
              "Category: Prop: 2 flights: 1 national, 0 worldwide, 1 general aviation, 0 no "
              "replacement\n"
              // The Jet flights to EGLL: SPEEDBIRD has a variation, but not for AI.
              "Install next: Jet: SPEEDBIRD (United Kingdom): 2 flights\n"
              "Install next: Jet: VIRGIN (United Kingdom): 2 flights\n"
              // One flight each, by category, then by callsign.
              "Install next: Heli: AIRFRANS (France): 1 flights\n"
              "Install next: Heli: DELTA (United States): 1 flights\n"
              "Install next: Heli: UNITED (United States): 1 flights\n"
              "Install next: Heli: VIRGIN (United States): 1 flights\n"
              "Install next: Jet: AIRFRANS (France): 1 flights\n"
              "Install next: Prop: DELTA (United States): 1 flights\n"
              "Install next: Prop: SPEEDBIRD (United Kingdom): 1 flights\n"
              "Install next: Prop: UNITED (United States): 1 flights\n"
              // EGLL-KJFK gains VIRGIN once, through either country: the
              // first by name.
              "Install next: Prop: VIRGIN (United Kingdom): 1 flights\n"
              "Country: United Kingdom: 3\n"
              "Country: France: 2\n"
              "Country: United States: 2\n"
              "Country: : 1\n"
              "Country: Nowhere: 1\n");
    const CoverageSummary& coverage = run.results.coverage;
    EXPECT_EQ(coverage.Flights(), static_cast<int>(world.records.flightPlans.size()));
    EXPECT_EQ(coverage.totals.Chosen(), static_cast<int>(run.results.newPlanLines.size()));
}

// Ties at the cut are settled by name: of 17 countries with one flight each,
// the first 15 by name; of 21 airlines, the first 20.
TEST(Coverage, ListsStopAtFifteenCountriesAndTwentyAirlines) {
    TrafficBuilder world;
    world.Rule("Jet", {"Boeing"});
    world.Model("Jet", {Variation("Jet Delta", "DELTA")});
    world.Aircraft("AC#1", "100", "Boeing old");
    std::vector<std::string> countries;
    std::vector<std::string> airlines;
    for (int i = 0; i < 21; ++i) {
        airlines.push_back("AIRLINE " + std::string(1, static_cast<char>('U' - i)));
    }
    for (int i = 0; i < 17; ++i) {
        const std::string country = "Country " + std::string(1, static_cast<char>('Q' - i));
        countries.push_back(country);
        world.Airport("X" + std::to_string(100 + i), country);
        world.Airlines(country, {airlines[static_cast<size_t>(i)]});
        world.Plan("AC#1", {"X" + std::to_string(100 + i)});
    }
    // The last country lists the last five airlines instead, and its one
    // flight gains them all; the first three countries have a second flight.
    world.Airlines(countries.back(),
                   {airlines[16], airlines[17], airlines[18], airlines[19], airlines[20]});
    for (int i = 0; i < 3; ++i) {
        world.Plan("AC#1", {"X" + std::to_string(100 + i)});
    }

    const CoverageSummary coverage =
        RunReplacement(&ReplaceTrafficAircraft, world.records).results.coverage;
    ASSERT_EQ(coverage.countries.size(), kShortfallCountries);
    EXPECT_EQ(coverage.countries[0], (CountryShortfall{"Country O", 2}));
    EXPECT_EQ(coverage.countries[2], (CountryShortfall{"Country Q", 2}));
    // The fourteen with one flight from "Country A": B, then C ... L.
    EXPECT_EQ(coverage.countries[3], (CountryShortfall{"Country A", 1}));
    EXPECT_EQ(coverage.countries[14], (CountryShortfall{"Country L", 1}));
    ASSERT_EQ(coverage.installNext.size(), kInstallSuggestions);
    EXPECT_EQ(coverage.installNext[0], (InstallSuggestion{"Jet", "AIRLINE S", "Country O", 2}));
    EXPECT_EQ(coverage.installNext[2], (InstallSuggestion{"Jet", "AIRLINE U", "Country Q", 2}));
    EXPECT_EQ(coverage.installNext[3], (InstallSuggestion{"Jet", "AIRLINE A", "Country A", 1}));
    EXPECT_EQ(coverage.installNext[19], (InstallSuggestion{"Jet", "AIRLINE Q", "Country M", 1}));
}

// The whole sample, imported by the stages: the counting adds its figures and
// changes nothing else, and its figures agree with the run's own.
TEST(Coverage, OnTheSampleChangesNothingTheRunWrites) {
    SampleInstallation sample;
    UsingSample usingSample(sample);
    RecordingPresenter presenter;
    ImportedRecords records;
    RecordingAircraftWindow aircraft;
    ASSERT_TRUE(
        ImportAircraft(records.aircraftModels, records.categories, GetSimulatorRoot(), aircraft)
            .complete());
    RecordingScenerySink scenery;
    ASSERT_TRUE(ImportAfd(records.airportDirectory, scenery).complete());
    RecordingTrafficWindow traffic;
    ASSERT_TRUE(ImportTraffic(traffic, records.airportDirectory, records.trafficAircraft,
                              records.flightPlans)
                    .complete());

    for (const DistributionMethod method :
         {DistributionMethod::Evenly, DistributionMethod::Randomly}) {
        const Outcome counted = RunReplacement(&ReplaceTrafficAircraft, records, method, 2002);
        const Outcome uncounted =
            RunReplacement(&ReplaceTrafficAircraftUncounted, records, method, 2002);
        ASSERT_TRUE(counted.written);
        EXPECT_TRUE(counted.report == uncounted.report) << "report.txt differs";
        EXPECT_TRUE(Describe(counted.results) == Describe(uncounted.results))
            << "the new traffic differs";
        EXPECT_EQ(counted.events, uncounted.events);
        EXPECT_EQ(uncounted.results.coverage, CoverageSummary());

        const CoverageSummary& coverage = counted.results.coverage;
        EXPECT_EQ(coverage.Flights(), static_cast<int>(records.flightPlans.size()));
        EXPECT_EQ(coverage.totals.Chosen(), static_cast<int>(counted.results.newPlanLines.size()));
        OutcomeCounts byCategory;
        for (const CategoryCoverage& category : coverage.categories) {
            for (const FlightOutcome outcome : kFlightOutcomes) {
                byCategory[outcome] += category.flights[outcome];
            }
        }
        EXPECT_EQ(byCategory, coverage.totals);
        EXPECT_GT(coverage.totals.national, 0);
        EXPECT_GT(coverage.totals.generalAviation, 0);
        EXPECT_FALSE(coverage.installNext.empty());
    }
}

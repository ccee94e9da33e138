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
#include "tests/generation/literal_generation.h"
#include "tests/support/programs.h"
#include "tests/support/uncounted_replacement.h"
#include "tests/traffic/recording_traffic_window.h"
#include "traffic/traffic_import.h"

using namespace generation_testing;
using namespace testing_support;

namespace {

// Four categories: Heli without an installed model, Light with none but
// variations without an airline; VIRGIN flies for two countries, and GLOBAL
// lists DELTA and SPEEDBIRD, airlines of countries; Nowhere lists no airline.
void FillHandMadeTraffic(TrafficBuilder& world) {
    world.Rule("Jet", {"Boeing"});
    world.Rule("Prop", {"Dash"});
    world.Rule("Heli", {"Bell"});
    world.Rule("Light", {"Piper"});
    world.Model("Jet", {Variation("Jet Delta", "DELTA"), Variation("Jet Air Canada", "AIR CANADA"),
                        Variation("Jet Speedbird", "SPEEDBIRD", false)});
    world.Model("Prop", {Variation("Prop Cessna", ""), Variation("Prop Westjet", "WESTJET")});
    world.Model("Light", {Variation("Piper Cub", ""), Variation("Piper Club", "CLUB", false)});
    world.Airport("KSEA", "United States");
    world.Airport("KJFK", "United States");
    world.Airport("CYVR", "Canada");
    world.Airport("EGLL", "United Kingdom");
    world.Airport("LFPG", "France");
    world.Airport("NOWH", "Nowhere");
    world.Airlines("United States", {"UNITED", "DELTA", "VIRGIN", "ALASKA"});
    world.Airlines("Canada", {"AIR CANADA", "WESTJET"});
    world.Airlines("United Kingdom", {"SPEEDBIRD", "VIRGIN"});
    world.Airlines("France", {"AIRFRANS"});
    world.Airlines("GLOBAL", {"DELTA", "SPEEDBIRD"});
    world.Aircraft("AC#1", "100", "Boeing old");
    world.Aircraft("AC#2", "200", "Dash old");
    world.Aircraft("AC#3", "300", "Bell old");
    world.Aircraft("AC#4", "400", "Glider old");
    world.Aircraft("AC#5", "500", "Piper old");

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
    world.Plan("AC#2", {"CYVR"});          // national: Prop Westjet
    world.Plan("AC#3", {"LFPG"});          // no model at all: no replacement
    world.Plan("AC#3", {"KSEA"});          // no replacement
    world.Plan("AC#4", {"KSEA"});          // no category: dropped
    world.Plan("AC#9", {"KSEA"});          // not in Aircraft.txt: dropped
    world.Plan("AC#1", {"EGLL"});          // worldwide
    world.Plan("AC#5", {"KSEA"});          // general aviation: Piper Cub
    world.Plan("AC#5", {"CYVR", "KJFK"});  // general aviation
}

}  // namespace

TEST(Coverage, CountsEveryOutcomeOfHandMadeTraffic) {
    TrafficBuilder world;
    FillHandMadeTraffic(world);
    const Outcome run = RunReplacement(&ReplaceTrafficAircraft, world.records);
    ASSERT_TRUE(run.written);
    EXPECT_EQ(Describe(run.results.coverage),
              "Summary: 13 flights: 3 national, 3 worldwide, 3 general aviation, 2 no "
              "replacement, 2 dropped\n"
              "Category: Jet: 5 flights: 2 national, 3 worldwide, 0 general aviation, 0 no "
              "replacement\n"
              // Two flights each, in name order.
              "Category: Heli: 2 flights: 0 national, 0 worldwide, 0 general aviation, 2 no "
              "replacement\n"
              "Category: Light: 2 flights: 0 national, 0 worldwide, 2 general aviation, 0 no "
              "replacement\n"
              "Category: Prop: 2 flights: 1 national, 0 worldwide, 1 general aviation, 0 no "
              "replacement\n"
              // EGLL and EGLL-LFPG; the latter counts for France as well.
              // NOWH-ZZZZ counts for no country: Nowhere lists no airline,
              // and ZZZZ has none. Light, flown only without an airline, is
              // never suggested; Heli, without models, is.
              "Install next: Jet: United Kingdom: 2 flights, 2 airlines (SPEEDBIRD, VIRGIN)\n"
              // One flight each, by category, then by country.
              "Install next: Heli: France: 1 flights, 1 airlines (AIRFRANS)\n"
              "Install next: Heli: United States: 1 flights, 4 airlines (ALASKA, DELTA, UNITED)\n"
              "Install next: Jet: France: 1 flights, 1 airlines (AIRFRANS)\n"
              "Install next: Prop: United Kingdom: 1 flights, 2 airlines (SPEEDBIRD, VIRGIN)\n"
              "Install next: Prop: United States: 1 flights, 4 airlines (ALASKA, DELTA, UNITED)\n"
              "Country: United States: 4\n"
              "Country: United Kingdom: 3\n"
              "Country: France: 2\n"
              "Country: : 1\n"
              "Country: Canada: 1\n"
              "Country: Nowhere: 1\n"
              // Every flight searched, once per airport: national,
              // worldwide, general aviation, no replacement.
              "Airport: CYVR: 2 0 1 0\n"
              "Airport: EGLL: 0 2 1 0\n"
              "Airport: KJFK: 1 0 2 0\n"
              "Airport: KSEA: 2 0 1 1\n"
              "Airport: LFPG: 0 1 0 1\n"
              "Airport: NOWH: 0 1 0 0\n"
              "Airport: ZZZZ: 0 1 0 0\n");
    // The plans generated, each with what it got.
    using enum FlightOutcome;
    EXPECT_EQ(run.results.planOutcomes,
              (std::vector<FlightOutcome>{National, National, Worldwide, Worldwide, GeneralAviation,
                                          National, Worldwide, GeneralAviation, GeneralAviation}));
    const CoverageSummary& coverage = run.results.coverage;
    EXPECT_EQ(coverage.Flights(), static_cast<int>(world.records.flightPlans.size()));
    EXPECT_EQ(coverage.totals.Chosen(), static_cast<int>(run.results.newPlanLines.size()));
}

// Ties at the cut are settled by name: of 22 countries with one flight each,
// three of them with a second, the three and then the first 12 by name; of
// the 22 pairs of Jet and a country, the three and then the first 17.
TEST(Coverage, ListsStopAtFifteenCountriesAndTwentySuggestions) {
    TrafficBuilder world;
    world.Rule("Jet", {"Boeing"});
    world.Model("Jet", {Variation("Jet Delta", "DELTA")});
    world.Aircraft("AC#1", "100", "Boeing old");
    for (int i = 0; i < 22; ++i) {
        const std::string country = "Country " + std::string(1, static_cast<char>('V' - i));
        world.Airport("X" + std::to_string(100 + i), country);
        world.Airlines(country, {"AIRLINE " + std::string(1, static_cast<char>('V' - i))});
        world.Plan("AC#1", {"X" + std::to_string(100 + i)});
    }
    for (int i = 0; i < 3; ++i) {
        world.Plan("AC#1", {"X" + std::to_string(100 + i)});
    }

    const CoverageSummary coverage =
        RunReplacement(&ReplaceTrafficAircraft, world.records).results.coverage;
    ASSERT_EQ(coverage.countries.size(), kShortfallCountries);
    EXPECT_EQ(coverage.countries[0], (CountryShortfall{"Country T", 2}));
    EXPECT_EQ(coverage.countries[2], (CountryShortfall{"Country V", 2}));
    EXPECT_EQ(coverage.countries[3], (CountryShortfall{"Country A", 1}));
    EXPECT_EQ(coverage.countries[14], (CountryShortfall{"Country L", 1}));
    ASSERT_EQ(coverage.installNext.size(), kInstallSuggestions);
    EXPECT_EQ(coverage.installNext[0],
              (InstallSuggestion{"Jet", "Country T", 2, 1, {"AIRLINE T"}}));
    EXPECT_EQ(coverage.installNext[2],
              (InstallSuggestion{"Jet", "Country V", 2, 1, {"AIRLINE V"}}));
    EXPECT_EQ(coverage.installNext[3],
              (InstallSuggestion{"Jet", "Country A", 1, 1, {"AIRLINE A"}}));
    EXPECT_EQ(coverage.installNext[19],
              (InstallSuggestion{"Jet", "Country Q", 1, 1, {"AIRLINE Q"}}));
}

// The whole sample, imported by the stages: the counting adds its figures and
// changes nothing else, and its figures agree with the run's own and with
// the step-by-step count.
TEST(Coverage, OnTheSampleChangesNothingTheRunWrites) {
    SampleInstallation sample;
    UsingSample usingSample(sample);
    RecordingPresenter presenter;
    ImportedRecords records;
    RecordingAircraftWindow aircraft;
    ASSERT_TRUE(
        ImportAircraft(records.aircraftModels, records.categories, sample.workingFolder(), aircraft)
            .complete());
    RecordingScenerySink scenery;
    ASSERT_TRUE(ImportAfd(records.airportDirectory, sample.workingFolder(), scenery).complete());
    RecordingTrafficWindow traffic;
    ASSERT_TRUE(ImportTraffic(traffic, sample.workingFolder(), records.trafficAircraft,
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
        // The step-by-step count by the definitions agrees on every figure.
        const Outcome literal =
            RunReplacement(&ReplaceTrafficAircraftLiterally, records, method, 2002);
        EXPECT_EQ(Describe(counted.results.coverage), Describe(literal.results.coverage));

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
        // No suggestion is for a category whose usable variations all lack
        // an airline: no livery would help it.
        for (const InstallSuggestion& install : coverage.installNext) {
            bool withAirline = false;
            bool usable = false;
            for (const AircraftModel& model : records.aircraftModels) {
                for (const auto& [key, variation] : model.variations) {
                    if (model.category == install.category && variation.useForAi) {
                        usable = true;
                        withAirline = withAirline || !variation.atcAirline.empty();
                    }
                }
            }
            EXPECT_TRUE(withAirline || !usable) << install.category;
            EXPECT_GT(install.airlineCount, 0) << install.country;
        }
    }
}

/*
 * Runs the program's replacement and the literal one on 400 generated worlds and demands the same
 * results, outcomes, report, events and coverage. RandomTraffic fills each world from its input
 * number, so a failing input can be made again from the number in the message. A third run,
 * without the counting, must match the program's results and report. Tallies kept across all the
 * worlds then check that the inputs reached the cases worth comparing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "generation/replacement.h"
#include "tests/generation/generation_fixture.h"
#include "tests/generation/literal_generation.h"
#include "tests/support/uncounted_replacement.h"

using namespace generation_testing;

namespace {

// Small pools of texts that are easy to get wrong: empty and blank-padded
// ones, near-duplicates, commas and quotes, bytes beyond ASCII (UTF-8 and
// Windows-1252), and a country really named GLOBAL.
const std::vector<std::string> kAirports = {"KSEA", "KPDX", "CYVR", "EGLL",  " EGLL", "LFPG",
                                            "RJTT", "",     "ZZZZ", "E\xC9", "SBGR"};
const std::vector<std::string> kCountries = {
    "United States",        "Canada",   "",     "GLOBAL", " France", "France",
    "C\xC3\xB4te d'Ivoire", "\xC9tats", "zaire"};
// The empty name serves two cases: a variation without an airline, and a country that lists the
// empty name and so allows such a variation at once.
const std::vector<std::string> kAirlines = {
    "Delta", "Alaska", "", " Air France", "Air France", "Lufthansa", "\xC4ir", "Charter", "delta"};
const std::vector<std::string> kCategories = {"Jet", "Prop", "", "Heli", "jet"};
const std::vector<std::string> kPatterns = {"Boeing", "Dash", "Airbus", "", "737", "\xE9", "old"};
// The title with \xBC is split in two because a hex escape takes in every hex digit after it, and
// the c of "cker" is one.
const std::vector<std::string> kTitles = {"Boeing 737",
                                          "Boeing 737 \"Star, Alliance\"",
                                          "Dash 8, Paint1",
                                          "Jet \xE9t\xE9",
                                          "",
                                          " Padded ",
                                          "Airbus A320",
                                          "B\xC3\xBC"
                                          "cker",
                                          "Airbus A320 "};
const std::vector<std::string> kOldTitles = {"Boeing 737 old",  "Dash 8 old", "Cessna",
                                             "Airbus \"A\", x", "\xE9",       "Boeing"};
const std::vector<std::string> kSecondFields = {"440", "", " 12 ", "300"};

// The draws come from one engine in a fixed order, so adding, removing or moving one changes
// everything drawn after it. The standard leaves the distributions' algorithms open, so another
// standard library may make other worlds from the same seed.
class RandomTraffic {
  public:
    explicit RandomTraffic(uint32_t seed) : random_(seed) {}

    void Fill(TrafficBuilder& world) {
        for (const std::string& category : kCategories) {
            if (Chance(0.6)) {
                std::set<std::string> patterns;
                // Counts down to 0 inclusive, so there are one to three draws; the set drops
                // repeats.
                for (int i = Number(0, 2); i >= 0; --i) {
                    patterns.insert(Pick(kPatterns));
                }
                AircraftCategory& rule = world.records.categories[category];
                rule.name = category;
                rule.trafficPatterns = patterns;
            }
        }
        for (const std::string& airport : kAirports) {
            if (Chance(0.8)) {
                world.Airport(airport, Pick(kCountries));
            }
        }
        for (const std::string& country : kCountries) {
            if (Chance(0.6)) {
                std::set<std::string> airlines;
                // Can be no draw at all, which gives the country an entry without airlines, a
                // different case from having no entry.
                for (int i = Number(0, 4); i > 0; --i) {
                    airlines.insert(Pick(kAirlines));
                }
                world.Airlines(country, airlines);
            }
        }
        for (int m = Number(0, 8); m > 0; --m) {
            AircraftModel model;
            model.category = Pick(kCategories);
            for (int v = Number(0, 6); v > 0; --v) {
                const std::string title = Pick(kTitles);
                // A title drawn twice replaces the earlier variation, so a model may end up with
                // fewer than were drawn. Different models can share a title.
                model.variations[title] = Variation(title, Pick(kAirlines), Chance(0.8));
            }
            world.records.aircraftModels.push_back(model);
        }
        // Makes at most keys 1 to 6, while the plans draw from 1 to 7, so AC#7 is missing in every
        // world and the others now and then.
        for (int k = 1; k <= 6; ++k) {
            if (Chance(0.9)) {
                world.Aircraft("AC#" + std::to_string(k), Pick(kSecondFields), Pick(kOldTitles));
            }
        }
        for (int p = Number(1, 60); p > 0; --p) {
            FlightPlan plan;
            plan.aircraftKey = "AC#" + std::to_string(Number(1, 7));
            plan.line = plan.aircraftKey + ",N" + std::to_string(p) + ",100%,24Hr,IFR";
            // The line and the legs grow together. A plan may have no legs, and so no airports or
            // countries of its own.
            for (int l = Number(0, 5); l > 0; --l) {
                const std::string airport = Pick(kAirports);
                plan.line += ",06:00,07:00,230,F,1," + airport;
                plan.legs.push_back(FlightLeg{airport});
            }
            if (Chance(0.03)) {
                // The legs stay, so the flight is still searched; what changes is the new plan
                // line, which has nothing to copy after the key.
                plan.line = plan.aircraftKey;  // a line without any comma
            }
            world.records.flightPlans.push_back(plan);
        }
    }

  private:
    bool Chance(double p) { return std::bernoulli_distribution(p)(random_); }
    // Both ends are included.
    int Number(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    const std::string& Pick(const std::vector<std::string>& pool) {
        // The pool must not be empty, or the range would run from 0 to -1.
        return pool[static_cast<size_t>(Number(0, static_cast<int>(pool.size()) - 1))];
    }

    std::mt19937 random_;
};

}  // namespace

// The literal procedure counts the coverage by its definitions, and the
// program's counting must change nothing the run decides or writes.
TEST(ReplacementEquivalence, DecidesAndReportsExactlyAsTheLiteralProcedure) {
    // The inputs must reach every kind of report line, or the comparison
    // proves little.
    std::map<std::string, int> kinds = {
        {"Unable to determine", 0}, {"Unable to find", 0}, {"zero matching", 0},
        {";not found airlines", 0}, {"GA plane", 0},       {";cannot find", 0},
        {"For flight", 0},          {"Could not find", 0},
    };
    // These tallies add up over all inputs, since a single small world cannot be expected to show
    // every case.
    OutcomeCounts outcomes;
    int installs = 0;
    int categoriesWithout = 0;
    for (uint32_t input = 0; input < 400; ++input) {
        TrafficBuilder world;
        RandomTraffic(input).Fill(world);
        const DistributionMethod method =
            input % 2 == 0 ? DistributionMethod::Evenly : DistributionMethod::Randomly;
        // Wraps at 32 bits: input 1 gives 2654435761 and input 2 gives 1013904226. The factor is
        // odd, so no two inputs share a seed.
        const uint32_t seed = input * 2654435761u;
        const Outcome program =
            RunReplacement(&ReplaceTrafficAircraft, world.records, method, seed);
        const Outcome literal =
            RunReplacement(&ReplaceTrafficAircraftLiterally, world.records, method, seed);
        // ASSERT stops at the first input that differs, so its number is the one to look into.
        ASSERT_TRUE(program.written) << "input " << input;
        ASSERT_EQ(Describe(program.results), Describe(literal.results)) << "input " << input;
        // Compared on their own, as are the coverage figures below, because Describe of the
        // results covers the aircraft, plan lines and counts.
        ASSERT_EQ(program.results.planOutcomes, literal.results.planOutcomes) << "input " << input;
        ASSERT_EQ(program.report, literal.report) << "input " << input;
        ASSERT_EQ(program.events, literal.events) << "input " << input;
        ASSERT_EQ(Describe(program.results.coverage), Describe(literal.results.coverage))
            << "input " << input;
        const Outcome uncounted =
            RunReplacement(&ReplaceTrafficAircraftUncounted, world.records, method, seed);
        ASSERT_EQ(Describe(uncounted.results), Describe(program.results)) << "input " << input;
        ASSERT_EQ(uncounted.report, program.report) << "input " << input;
        const CoverageSummary& coverage = program.results.coverage;
        for (const FlightOutcome outcome : kFlightOutcomes) {
            outcomes[outcome] += coverage.totals[outcome];
        }
        // Counts worlds with at least one suggestion, not the suggestions.
        installs += coverage.installNext.empty() ? 0 : 1;
        // Categories whose flights were searched without one of them getting an aircraft.
        categoriesWithout += std::count_if(
            coverage.categories.begin(), coverage.categories.end(),
            [](const CategoryCoverage& category) { return category.flights.Chosen() == 0; });
        for (const std::string& line : literal.ReportLines()) {
            for (auto& [start, count] : kinds) {
                // rfind from position 0 can match only at the start of the line, so a title that
                // contains one of these texts is not counted.
                count += line.rfind(start, 0) == 0 ? 1 : 0;
            }
        }
    }
    for (const auto& [start, count] : kinds) {
        EXPECT_GT(count, 0) << start;
    }
    for (const FlightOutcome outcome : kFlightOutcomes) {
        EXPECT_GT(outcomes[outcome], 0) << static_cast<int>(outcome);
    }
    EXPECT_GT(installs, 0);
    EXPECT_GT(categoriesWithout, 0);
}

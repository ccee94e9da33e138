/*
 * Checks the replacement rule by rule on small hand-made worlds, with report lines worked out in
 * advance. Each TEST_P runs once for the program's function and once for the literal one, so both
 * are held to the same expected values and not merely to each other. A test adds models and plans
 * to the fixture's world, calls Run and reads the report, results, messages and progress from the
 * Outcome. The plain tests pin down the random sequence and the reading of the method, on which
 * the others build.
 */
#include "generation/replacement.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/generation/generation_fixture.h"
#include "tests/generation/literal_generation.h"
#include "tests/support/failing_buffer.h"

using namespace generation_testing;
using testing_support::FailingBuffer;

namespace {

// The three blanks at the end belong to the line and are compared too.
const std::string kNoAirline = ";not found airlines for next flight, will use GLOBAL:   ";

// Two categories, airports in three countries with airlines and one without,
// the "GLOBAL" airlines, and one old aircraft per category.
class Replacement : public ::testing::TestWithParam<Engine> {
  protected:
    // No models are installed here, so each test decides what can be chosen. AC#1 falls in Jet
    // through "Boeing" and AC#2 in Prop through "Dash".
    Replacement() {
        world.Rule("Jet", {"Boeing"});
        world.Rule("Prop", {"Dash"});
        world.Airport("KSEA", "United States");
        world.Airport("KPDX", "United States");
        world.Airport("CYVR", "Canada");
        world.Airport("EGLL", "United Kingdom");
        world.Airlines("United States", {"Alaska", "Delta"});
        world.Airlines("Canada", {"Air Canada"});
        world.Airlines("GLOBAL", {"Charter"});
        world.Aircraft("AC#1", "440", "Boeing 737 old");
        world.Aircraft("AC#2", "300", "Dash 8 old");
    }

    // Runs the engine under test on the world as it stands. A test may change the world and call
    // it again: flight counts and the random sequence start afresh.
    Outcome Run(DistributionMethod method = DistributionMethod::Evenly, uint32_t seed = 1) {
        return RunReplacement(GetParam().replace, world.records, method, seed);
    }

    // GoogleTest builds a new fixture for every test, so changes made here do not reach the next
    // one.
    TrafficBuilder world;
};

// The flight text is passed ready-made, with its commas and brackets; models is the number of
// models in the category, not of candidates.
std::string Chosen(const std::string& flight, const std::string& oldTitle, const std::string& title,
                   int models) {
    return "For flight \"" + flight + "\" for old aircraft " + oldTitle + " was chosen " + title +
           " (MG# was " + std::to_string(models) + ")";
}

std::vector<std::string> StatusTexts(const Outcome& outcome) {
    std::vector<std::string> texts;
    for (const std::string& event : outcome.events) {
        if (event.rfind("status: ", 0) == 0) {
            // Cuts off "status: ", which is 8 characters long.
            texts.push_back(event.substr(8));
        }
    }
    return texts;
}

}  // namespace

// The tests with the Randomly method work out their indexes from these draws, so a change here
// moves their expected titles too.
TEST(RuntimeRandom, GivesTheCRuntimeSequence) {
    RuntimeRandom random(1);
    std::vector<int> draws;
    for (int i = 0; i < 10; ++i) {
        draws.push_back(random.Next());
    }
    EXPECT_EQ(draws,
              (std::vector<int>{41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464}));
}

// The match is exact: another case, a trailing blank or an empty text all give Evenly.
TEST(MethodFromText, OnlyRandomlyPicksAtRandom) {
    EXPECT_EQ(MethodFromText("Randomly"), DistributionMethod::Randomly);
    for (const std::string text : {"Evenly", "randomly", "Randomly ", ""}) {
        EXPECT_EQ(MethodFromText(text), DistributionMethod::Evenly) << text;
    }
}

// The candidates are Jet A, Jet B and Jet C: Jet Z's airline is not listed and Jet N is not for
// AI. Their counts go 0,0,0 then 0,0,1 then 0,1,1 then 1,1,1, and the last of the lowest is taken
// each time. The Prop model is left out of the MG# of 2.
TEST_P(Replacement, TakesModelsInCatalogueOrderAndVariationsInTitleOrder) {
    world.Model("Jet", {Variation("Jet B", "Delta"), Variation("Jet A", "Alaska"),
                        Variation("Jet Z", "Lufthansa"), Variation("Jet N", "Delta", false)});
    world.Model("Prop", {Variation("Prop P", "Delta")});
    world.Model("Jet", {Variation("Jet C", "Delta")});
    for (int i = 0; i < 4; ++i) {
        world.Plan("AC#1", {"KSEA"});
    }
    // Evenly takes the last candidate among the least flown: C, then B, then A.
    const Outcome outcome = Run();
    ASSERT_TRUE(outcome.written);
    const std::string flight = "KSEA,(United States,)";
    EXPECT_EQ(outcome.ReportLines(), (std::vector<std::string>{
                                         Chosen(flight, "Boeing 737 old", "Jet C", 2),
                                         Chosen(flight, "Boeing 737 old", "Jet B", 2),
                                         Chosen(flight, "Boeing 737 old", "Jet A", 2),
                                         Chosen(flight, "Boeing 737 old", "Jet C", 2),
                                     }));
    EXPECT_EQ(outcome.results.flightCounts,
              (std::map<std::string, int>{{"Jet A", 1}, {"Jet B", 1}, {"Jet C", 2}}));
}

// Flights are counted by title across all categories. The categories One, Two and Three hold a
// single variation each, so the flights before the last can raise the count of T1, T2 or T3 at
// will.
TEST_P(Replacement, EvenlyPicksTheLastOfTheFewestFlown) {
    const struct {
        std::vector<std::string> before;  // old titles flown first
        std::string chosen;
    } cases[] = {
        {{}, "T3"},                                 // counts 0, 0, 0
        {{"One", "One", "Two", "Three"}, "T3"},     // counts 2, 1, 1
        {{"One", "Three", "Three", "Three"}, "T2"}  // counts 1, 0, 3
    };
    for (const auto& c : cases) {
        TrafficBuilder trio;
        trio.Airport("KSEA", "United States");
        trio.Airlines("United States", {"Delta"});
        trio.Model("Trio",
                   {Variation("T1", "Delta"), Variation("T2", "Delta"), Variation("T3", "Delta")});
        for (const std::string solo : {"One", "Two", "Three"}) {
            trio.Rule(solo, {solo});
            trio.Aircraft(solo, "1", solo + " old");
        }
        trio.Model("One", {Variation("T1", "Delta")});
        trio.Model("Two", {Variation("T2", "Delta")});
        trio.Model("Three", {Variation("T3", "Delta")});
        trio.Rule("Trio", {"Trio"});
        trio.Aircraft("Trio", "1", "Trio old");
        for (const std::string& old : c.before) {
            trio.Plan(old, {"KSEA"});
        }
        // Comes last, so that it meets the counts left by the flights before it; its line is the
        // one checked.
        trio.Plan("Trio", {"KSEA"});
        const Outcome outcome = RunReplacement(GetParam().replace, trio.records);
        EXPECT_EQ(outcome.ReportLines().back(),
                  Chosen("KSEA,(United States,)", "Trio old", c.chosen, 1))
            << ::testing::PrintToString(c.before);
    }
}

// The ten candidates run on across both models, so R5 to R9 have indexes 5 to 9. Draw 6334 gives
// 1.93 and so index 1, and draw 26500 gives 8.09 and so index 8. Rounding instead of cutting down
// would already fail on the third flight.
TEST_P(Replacement, RandomlyTakesTheIndexOfEachDraw) {
    // Indexes are draw * 10 / 32767: seed 1 draws 41, 18467, 6334, 26500,
    // 19169; seed 30091 draws 32767, which is drawn again, then 17856, 12981.
    const struct {
        uint32_t seed;
        std::vector<std::string> chosen;
    } cases[] = {
        {1, {"R0", "R5", "R1", "R8", "R5"}},
        {30091, {"R5", "R3"}},
    };
    world.Model("Jet",
                {Variation("R0", "Delta"), Variation("R1", "Delta"), Variation("R2", "Delta"),
                 Variation("R3", "Delta"), Variation("R4", "Delta")});
    world.Model("Jet",
                {Variation("R5", "Delta"), Variation("R6", "Delta"), Variation("R7", "Delta"),
                 Variation("R8", "Delta"), Variation("R9", "Delta")});
    for (const auto& c : cases) {
        // Leaves just this case's flights; the models stay for both seeds.
        world.records.flightPlans.clear();
        for (size_t i = 0; i < c.chosen.size(); ++i) {
            world.Plan("AC#1", {"KSEA"});
        }
        const Outcome outcome = Run(DistributionMethod::Randomly, c.seed);
        std::vector<std::string> expected;
        for (const std::string& title : c.chosen) {
            expected.push_back(Chosen("KSEA,(United States,)", "Boeing 737 old", title, 2));
        }
        EXPECT_EQ(outcome.ReportLines(), expected) << "seed " << c.seed;
    }
}

// Draw 26500 of three candidates gives 2.43, so the fourth flight takes the second model's T. Both
// models' flights add up under the one title.
TEST_P(Replacement, ATitleOfTwoModelsIsTwoCandidates) {
    // Candidates T, U, T: seed 1 gives indexes 0, 1, 0, 2.
    world.Model("Jet", {Variation("T", "Delta"), Variation("U", "Delta")});
    world.Model("Jet", {Variation("T", "Alaska")});
    for (int i = 0; i < 4; ++i) {
        world.Plan("AC#1", {"KSEA"});
    }
    const Outcome outcome = Run(DistributionMethod::Randomly, 1);
    EXPECT_EQ(outcome.results.flightCounts, (std::map<std::string, int>{{"T", 3}, {"U", 1}}));
    EXPECT_EQ(outcome.ReportLines()[3], Chosen("KSEA,(United States,)", "Boeing 737 old", "T", 2));
}

// With Delta counted twice, the second draw would be 18467 * 4 / 32767 = 2.25 and choose Jet D
// instead of Jet C, so the second line shows the difference.
TEST_P(Replacement, AVariationOfAnAirlineTwoCountriesListIsOneCandidate) {
    // Candidates A, C, D (not A, C, D, D): seed 1 gives indexes 0 and 1.
    world.Airlines("Canada", {"Air Canada", "Delta"});
    world.Model("Jet", {Variation("Jet D", "Delta"), Variation("Jet C", "Air Canada"),
                        Variation("Jet A", "Alaska")});
    world.Plan("AC#1", {"KSEA", "CYVR"});
    world.Plan("AC#1", {"KSEA", "CYVR"});
    const std::string flight = "CYVR,KSEA,(Canada,United States,)";
    EXPECT_EQ(Run(DistributionMethod::Randomly, 1).ReportLines(),
              (std::vector<std::string>{Chosen(flight, "Boeing 737 old", "Jet A", 1),
                                        Chosen(flight, "Boeing 737 old", "Jet C", 1)}));
}

// GLOBAL stands alone in both texts because it replaced the flight's countries and a candidate was
// found in that same pass. The line is written for each flight, and the repeated EGLL shows once.
TEST_P(Replacement, FallsBackToTheGlobalAirlinesWithItsLine) {
    world.Model("Jet", {Variation("Jet Charter", "Charter"), Variation("Jet Delta", "Delta")});
    // An airport missing from the directory, and a country without airlines.
    world.Plan("AC#1", {"ZZZZ"});
    world.Plan("AC#1", {"EGLL", "EGLL"});
    const Outcome outcome = Run();
    EXPECT_EQ(outcome.ReportLines(),
              (std::vector<std::string>{
                  kNoAirline,
                  Chosen("ZZZZ,(GLOBAL,)", "Boeing 737 old", "Jet Charter", 1),
                  kNoAirline,
                  Chosen("EGLL,(GLOBAL,)", "Boeing 737 old", "Jet Charter", 1),
              }));
}

// Canada and United States do list airlines, so GLOBAL joins them instead of taking their place,
// and there is no "not found" line. Airports and countries are sorted in the text, whatever the
// order of the legs.
TEST_P(Replacement, AddsGlobalSilentlyWhenTheCountriesAirlinesHaveNoCandidate) {
    world.Model("Jet",
                {Variation("Jet Lufthansa", "Lufthansa"), Variation("Jet Charter", "Charter")});
    world.Plan("AC#1", {"KSEA", "CYVR", "KSEA"});
    const Outcome outcome = Run();
    EXPECT_EQ(outcome.ReportLines(),
              (std::vector<std::string>{Chosen("CYVR,KSEA,(Canada,GLOBAL,United States,)",
                                               "Boeing 737 old", "Jet Charter", 1)}));
}

// Jet Private has to wait through two passes, the countries' airlines and then GLOBAL's, which is
// why GLOBAL is in the text. Jet Hidden also has no airline but is not for AI.
TEST_P(Replacement, TakesAVariationWithoutAirlineOnlyAfterTheGaLine) {
    world.Model("Jet", {Variation("Jet Private", ""), Variation("Jet Lufthansa", "Lufthansa"),
                        Variation("Jet Hidden", "", false)});
    world.Plan("AC#1", {"KSEA"});
    EXPECT_EQ(Run().ReportLines(),
              (std::vector<std::string>{
                  "GA plane will be used",
                  Chosen("KSEA,(GLOBAL,United States,)", "Boeing 737 old", "Jet Private", 1)}));

    // A country that lists an empty airline name flies it at once.
    world.Airlines("Canada", {"Air Canada", ""});
    world.records.flightPlans.clear();
    world.Plan("AC#1", {"CYVR"});
    EXPECT_EQ(
        Run().ReportLines(),
        (std::vector<std::string>{Chosen("CYVR,(Canada,)", "Boeing 737 old", "Jet Private", 1)}));
}

// All three passes fail here. The run itself still succeeds: written is true, and no aircraft,
// plan line or count is left behind.
TEST_P(Replacement, DropsAFlightThatNothingFits) {
    // Not even the variation without airline, since it is not for AI.
    world.Model("Jet",
                {Variation("Jet Lufthansa", "Lufthansa"), Variation("Jet Hidden", "", false)});
    world.Plan("AC#1", {"KSEA"});
    const Outcome outcome = Run();
    EXPECT_EQ(
        outcome.ReportLines(),
        (std::vector<std::string>{"GA plane will be used", ";cannot find appropriate airplane",
                                  "Could not find a match for flight "
                                  "KSEA,(GLOBAL,United States,)[ for aircraft Boeing 737 "
                                  "old (MG# was 1)"}));
    EXPECT_TRUE(outcome.written);
    EXPECT_EQ(Describe(outcome.results), "");
}

// Prop P has no airline but is of another category, so the GA step does not reach it. The empty
// name before GLOBAL is the country of the unknown airport, gathered again on the second pass.
TEST_P(Replacement, ACategoryWithoutInstalledModelsEndsAsNoMatch) {
    world.Model("Prop", {Variation("Prop P", "")});
    world.Plan("AC#1", {"ZZZZ"});
    EXPECT_EQ(Run().ReportLines(), (std::vector<std::string>{
                                       "zero matching aircraft", kNoAirline,
                                       "GA plane will be used", ";cannot find appropriate airplane",
                                       "Could not find a match for flight ZZZZ,(,GLOBAL,)[ for "
                                       "aircraft Boeing 737 old (MG# was 0)"}));
}

// An entry without airlines must act like no entry. The set of allowed airlines stays empty in the
// later passes too, yet the "not found" line appears once per flight.
TEST_P(Replacement, GoesOnWithoutAirlinesWhenGlobalHasNone) {
    const struct {
        bool globalEntry;  // an entry without airlines, or none at all
        bool withoutAirline;
        std::vector<std::string> lines;
    } cases[] = {
        {false,
         true,
         {kNoAirline, "GA plane will be used",
          Chosen("EGLL,(GLOBAL,United Kingdom,)", "Boeing 737 old", "Jet Private", 1)}},
        {true,
         true,
         {kNoAirline, "GA plane will be used",
          Chosen("EGLL,(GLOBAL,United Kingdom,)", "Boeing 737 old", "Jet Private", 1)}},
        {false,
         false,
         {kNoAirline, "GA plane will be used", ";cannot find appropriate airplane",
          "Could not find a match for flight EGLL,(GLOBAL,United Kingdom,)[ for aircraft Boeing "
          "737 old (MG# was 1)"}},
    };
    for (const auto& c : cases) {
        // Built apart from the fixture, whose GLOBAL lists Charter.
        TrafficBuilder lonely;
        lonely.Rule("Jet", {"Boeing"});
        lonely.Airport("EGLL", "United Kingdom");
        if (c.globalEntry) {
            lonely.Airlines("GLOBAL", {});
        }
        lonely.Aircraft("AC#1", "440", "Boeing 737 old");
        lonely.Model("Jet", {Variation(c.withoutAirline ? "Jet Private" : "Jet Delta",
                                       c.withoutAirline ? "" : "Delta")});
        lonely.Plan("AC#1", {"EGLL"});
        const Outcome outcome = RunReplacement(GetParam().replace, lonely.records);
        EXPECT_EQ(outcome.ReportLines(), c.lines)
            << "GLOBAL entry " << c.globalEntry << ", without airline " << c.withoutAirline;
    }
}

// AC#3 and AC#4 share a title, so AC#4's flight adds neither a line nor a box, though it comes
// after a flight that was served.
TEST_P(Replacement, DropsEveryFlightOfATitleWithoutCategoryWithOneLineAndOneBox) {
    world.Model("Jet", {Variation("Jet Delta", "Delta")});
    world.Aircraft("AC#3", "120", "Cessna old");
    world.Aircraft("AC#4", "120", "Cessna old");
    world.Aircraft("AC#5", "110", "Piper old");
    for (int i = 0; i < 40; ++i) {
        world.Plan("AC#3", {"KSEA"});
    }
    world.Plan("AC#1", {"KSEA"});
    world.Plan("AC#4", {"KSEA"});
    world.Plan("AC#5", {"KSEA"});
    const Outcome outcome = Run();
    const std::string cessna =
        "Unable to determine what category 'Cessna old' belongs to, therefore all flights it "
        "performed will not be included into the new AI traffic";
    const std::string piper =
        "Unable to determine what category 'Piper old' belongs to, therefore all flights it "
        "performed will not be included into the new AI traffic";
    EXPECT_EQ(
        outcome.ReportLines(),
        (std::vector<std::string>{
            cessna, Chosen("KSEA,(United States,)", "Boeing 737 old", "Jet Delta", 1), piper}));
    // Asserted before the messages are read by index.
    ASSERT_EQ(outcome.messages.size(), 2u);
    EXPECT_EQ(outcome.messages[0].text, cessna + "\n");
    EXPECT_EQ(outcome.messages[0].caption, "Velmora");
    EXPECT_EQ(outcome.messages[0].icon, MessageIcon::Warning);
    EXPECT_EQ(outcome.messages[1].text, piper + "\n");
    EXPECT_EQ(outcome.results.newPlanLines.size(), 1u);
    // Only the flight that was searched moves the progress.
    EXPECT_EQ(StatusTexts(outcome), (std::vector<std::string>{"95% processed"}));
}

// Remembered by key and written in the order the keys first turn up. Unlike a title without a
// category, a missing aircraft opens no message box.
TEST_P(Replacement, DropsEveryFlightOfAMissingAircraftWithOneLine) {
    world.Model("Jet", {Variation("Jet Delta", "Delta")});
    world.Plan("AC#9", {"KSEA"});
    world.Plan("AC#8", {"KSEA"});
    world.Plan("AC#9", {"KSEA"});
    world.Plan("AC#1", {"KSEA"});
    const Outcome outcome = Run();
    EXPECT_EQ(outcome.ReportLines(),
              (std::vector<std::string>{
                  "Unable to find aircraft 'AC#9' in Aircraft.txt, therefore all flights it "
                  "performed will not be included into the new AI traffic",
                  "Unable to find aircraft 'AC#8' in Aircraft.txt, therefore all flights it "
                  "performed will not be included into the new AI traffic",
                  Chosen("KSEA,(United States,)", "Boeing 737 old", "Jet Delta", 1)}));
    EXPECT_TRUE(outcome.messages.empty());
    // N4 shows that the plan kept its own text: it was the fourth added, though the first to be
    // served.
    EXPECT_EQ(outcome.results.newPlanLines,
              (std::vector<std::string>{"AC#1,N4,100%,WEEK,IFR,0/06:00,0/07:00,230,F,100,KSEA"}));
}

// Twelve titles are needed to get past AC#9, where the order of the keys as text parts from the
// order of their numbers.
TEST_P(Replacement, NumbersTitlesInTheOrderTheyAreFirstChosen) {
    AircraftModel model;
    model.category = "Jet";
    for (int i = 1; i <= 12; ++i) {
        // Padded with a zero so that title order is also number order.
        const std::string title = "Jet " + std::string(i < 10 ? "0" : "") + std::to_string(i);
        model.variations[title] = Variation(title, "Delta");
    }
    world.records.aircraftModels.push_back(model);
    for (int i = 0; i < 13; ++i) {
        world.Plan("AC#1", {"KPDX", "KSEA"});
    }
    // Evenly goes from the last title to the first, then starts over.
    const Outcome outcome = Run();
    std::vector<std::string> keys;
    for (const auto& [key, aircraft] : outcome.results.newAircraft) {
        keys.push_back(key);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"AC#1", "AC#10", "AC#11", "AC#12", "AC#2", "AC#3",
                                              "AC#4", "AC#5", "AC#6", "AC#7", "AC#8", "AC#9"}));
    EXPECT_EQ(outcome.results.newAircraft.at("AC#1").title, "Jet 12");
    // The tenth flight takes the tenth title from the end, Jet 03.
    EXPECT_EQ(outcome.results.newAircraft.at("AC#10").title, "Jet 03");
    EXPECT_EQ(outcome.results.newAircraft.at("AC#12").title, "Jet 01");
    ASSERT_EQ(outcome.results.newPlanLines.size(), 13u);
    EXPECT_EQ(outcome.results.newPlanLines[9],
              "AC#10,N10,100%,WEEK,IFR,0/06:00,0/07:00,230,F,100,KPDX,0/06:00,0/07:00,230,F,100,"
              "KSEA");
    // By the thirteenth flight all counts are 1, so Jet 12 is chosen again and its key AC#1 is
    // used once more instead of a thirteenth being made.
    EXPECT_EQ(outcome.results.newPlanLines[12].substr(0, 9), "AC#1,N13,");
}

// The old and new keys are separate numberings: the flight of old AC#7 makes new AC#1 with its
// 520, and the later flight of old AC#1, which has 440, does not change it.
TEST_P(Replacement, AnEntryKeepsTheSecondFieldOfItsFirstFlight) {
    world.Aircraft("AC#7", "520", "Boeing 757 old");
    world.Model("Jet", {Variation("Jet Delta", "Delta")});
    world.Plan("AC#7", {"KSEA"});
    world.Plan("AC#1", {"KPDX"});
    const Outcome outcome = Run();
    EXPECT_EQ(Describe(outcome.results),
              "aircraft AC#1,520,\"Jet Delta\"\n"
              "plan AC#1,N1,100%,WEEK,IFR,0/06:00,0/07:00,230,F,100,KSEA\n"
              "plan AC#1,N2,100%,WEEK,IFR,0/06:00,0/07:00,230,F,100,KPDX\n"
              "count Jet Delta = 2\n");
}

// With 1000 flights there are ten to a percent and the first is at 0.1%, so all 101 values from 0
// to 100 appear. Flights that stay within the same percent add no text.
TEST_P(Replacement, ShowsEachWholePercentOnceThenFlushesAndLetsEventsRun) {
    world.Model("Jet", {Variation("Jet Delta", "Delta")});
    for (int i = 0; i < 1000; ++i) {
        world.Plan("AC#1", {"KSEA"});
    }
    const Outcome thousand = Run();
    std::vector<std::string> percents;
    for (int percent = 0; percent <= 100; ++percent) {
        percents.push_back(std::to_string(percent) + "% processed");
    }
    EXPECT_EQ(StatusTexts(thousand), percents);
    // Counted in plans of all of them, for a window's bar.
    for (size_t i = 0; i < thousand.progress.size(); ++i) {
        EXPECT_EQ(thousand.progress[i].total, 1000u);
        EXPECT_LE(thousand.progress[i].done, 1000u);
        if (i > 0) {
            // Holds because a status goes out at most once per plan, and processed rises with
            // every plan.
            EXPECT_GT(thousand.progress[i].done, thousand.progress[i - 1].done);
        }
    }

    // The percentage is computed in floating point: 29 / 100 * 100 is just
    // below 29, so 100 flights never show 29% nor 58%.
    world.records.flightPlans.resize(100);
    const std::vector<std::string> hundred = StatusTexts(Run());
    // 100 flights start at 1%, and two of the hundred values are skipped: the 29th flight still
    // gives 28% and the 58th still 57%, so neither adds a text.
    EXPECT_EQ(hundred.size(), 98u);
    EXPECT_EQ(std::count(hundred.begin(), hundred.end(), "29% processed"), 0);
    EXPECT_EQ(std::count(hundred.begin(), hundred.end(), "58% processed"), 0);
    EXPECT_EQ(std::count(hundred.begin(), hundred.end(), "57% processed"), 1);
}

// A report line here takes about a hundred characters, so the buffer is full after a few of the 50
// flights and the run has results to throw away by then.
TEST_P(Replacement, StopsWithNoResultsWhenTheReportCannotBeWritten) {
    world.Model("Jet", {Variation("Jet Delta", "Delta")});
    for (int i = 0; i < 50; ++i) {
        world.Plan("AC#1", {"KSEA"});
    }
    FailingBuffer disk = FailingBuffer::TakingOnly(500);
    std::ostream report(&disk);
    RecordingGenSink window;
    GenerationResults results;
    // Put there to show that a failed run also clears what the caller passed in.
    results.newPlanLines.push_back("left from an earlier run");
    EXPECT_FALSE(
        GetParam().replace(world.records, DistributionMethod::Evenly, 1, report, window, results));
    EXPECT_EQ(Describe(results), "");
}

// A new engine is added here and then has to pass every TEST_P above.
INSTANTIATE_TEST_SUITE_P(Generation, Replacement,
                         ::testing::Values(Engine{"Program", &ReplaceTrafficAircraft},
                                           Engine{"Literal", &ReplaceTrafficAircraftLiterally}),
                         [](const ::testing::TestParamInfo<Engine>& info) {
                             // Becomes part of the test's name, so GoogleTest needs it to be
                             // unique and made of letters, digits or underscores.
                             return std::string(info.param.name);
                         });

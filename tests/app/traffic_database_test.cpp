/*
 * Checks when the database allows a traffic import and when it allows generating. Importing needs
 * at least one aircraft model and one airport, generating needs a flight plan on top of these.
 * Each case fills a database through the same accessors as other code, may empty one part again,
 * and then asks both questions.
 */
#include "app/traffic_database.h"

#include <gtest/gtest.h>

namespace {

void AddModel(CTrafficDatabase& database) {
    // A default model is enough, since only the presence of an entry counts.
    database.aircraftModels().push_back(AircraftModel{});
}

void AddAirport(CTrafficDatabase& database) {
    database.airportDirectory().AddAirport("Europe", "France", "", "Paris", "Orly", "LFPO");
}

void AddPlan(CTrafficDatabase& database) {
    database.flightPlans().push_back(FlightPlan{"AC#1,...", "AC#1", {{"LFPO"}}});
}

// What a stage repeated later empties again: a failed traffic import its
// plans, a refused cache load the directory.
enum class Emptied { Nothing, Plans, Directory };

}  // namespace

// A model without variations counts; the traffic aircraft take no part.
TEST(TrafficDatabase, ReadinessFollowsTheMembers) {
    // Plans alone open nothing: with a plan but without a model or an airport both answers are
    // false. Emptying the plans takes away generating only, emptying the directory takes away
    // both.
    const struct {
        const char* what;
        bool model, airport, plan;
        Emptied emptied;
        bool canImport, canGenerate;
    } cases[] = {
        {"fresh", false, false, false, Emptied::Nothing, false, false},
        {"aircraft only", true, false, false, Emptied::Nothing, false, false},
        {"scenery only", false, true, false, Emptied::Nothing, false, false},
        {"aircraft and scenery", true, true, false, Emptied::Nothing, true, false},
        {"everything", true, true, true, Emptied::Nothing, true, true},
        {"scenery and traffic, aircraft emptied", false, true, true, Emptied::Nothing, false,
         false},
        {"aircraft and traffic, no scenery", true, false, true, Emptied::Nothing, false, false},
        {"everything, then the plans emptied", true, true, true, Emptied::Plans, true, false},
        {"everything, then the directory emptied", true, true, true, Emptied::Directory, false,
         false},
    };
    for (const auto& c : cases) {
        // A new database for each case, so that nothing is left from the case before.
        CTrafficDatabase database;
        if (c.model)
            AddModel(database);
        if (c.airport)
            AddAirport(database);
        if (c.plan)
            AddPlan(database);
        // The parts are emptied directly, without telling the database. The answers therefore have
        // to come from what the members hold now, not from a flag set when a stage finished.
        if (c.emptied == Emptied::Plans)
            database.flightPlans().clear();
        if (c.emptied == Emptied::Directory)
            database.airportDirectory().ClearDirectory();
        EXPECT_EQ(database.CanImportTraffic(), c.canImport) << c.what;
        EXPECT_EQ(database.CanGenerate(), c.canGenerate) << c.what;
    }
}

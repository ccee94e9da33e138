/*
 * Checks when CTrafficDatabase says that traffic can be imported or generated, first over a table
 * of filled and empty members, then on one object filled and emptied step by step. In the table,
 * import needs an aircraft model and an airport, and generation needs a flight plan on top of
 * both. A new database per table row keeps the rows independent of each other.
 */
#include "core/traffic_database.h"

#include <gtest/gtest.h>

namespace {

void AddModel(CTrafficDatabase& database) {
    database.aircraftModels().push_back(AircraftModel{});
}

void AddAirport(CTrafficDatabase& database) {
    database.airportDirectory().AddAirport("Europe", "France", "", "Paris", "Orly", "LFPO");
}

void AddPlan(CTrafficDatabase& database) {
    database.flightPlans().push_back(FlightPlan{"AC#1,...", "AC#1", {{"LFPO"}}});
}

}  // namespace

TEST(TrafficDatabase, ReadinessFollowsTheMembers) {
    // The last two rows hold a plan while an earlier member is empty, so a CanGenerate that looked
    // at the plans alone would fail there.
    const struct {
        const char* what;
        bool model, airport, plan;
        bool canImport, canGenerate;
    } cases[] = {
        {"fresh", false, false, false, false, false},
        {"aircraft only", true, false, false, false, false},
        {"scenery only", false, true, false, false, false},
        {"aircraft and scenery", true, true, false, true, false},
        {"everything", true, true, true, true, true},
        {"scenery and traffic, aircraft emptied", false, true, true, false, false},
        {"aircraft and traffic, no scenery", true, false, true, false, false},
    };
    for (const auto& c : cases) {
        CTrafficDatabase database;
        if (c.model)
            AddModel(database);
        if (c.airport)
            AddAirport(database);
        if (c.plan)
            AddPlan(database);
        EXPECT_EQ(database.CanImportTraffic(), c.canImport) << c.what;
        EXPECT_EQ(database.CanGenerate(), c.canGenerate) << c.what;
    }
}

TEST(TrafficDatabase, StagesWorkThroughTheAccessors) {
    CTrafficDatabase database;
    AddModel(database);
    AddAirport(database);
    AddPlan(database);
    // A model without variations counts; the traffic aircraft take no part.
    EXPECT_TRUE(database.aircraftModels().front().variations.empty());
    EXPECT_TRUE(database.CanGenerate());

    database.trafficAircraft()["AC#1"] = TrafficAircraft{"AC#1", "440", "Boeing 737"};
    database.categories()["Heavy"].name = "Heavy";
    // A const reference can call const accessors only, so the reads below also check that these
    // see what was written through the others.
    const CTrafficDatabase& view = database;
    EXPECT_EQ(view.trafficAircraft().at("AC#1").title, "Boeing 737");
    EXPECT_EQ(view.categories().count("Heavy"), 1u);

    // A traffic import that failed empties the plans again.
    database.flightPlans().clear();
    EXPECT_TRUE(database.CanImportTraffic());
    EXPECT_FALSE(database.CanGenerate());
    database.airportDirectory().ClearDirectory();
    EXPECT_FALSE(database.CanImportTraffic());
}

#pragma once

#include <map>
#include <string>
#include <vector>

#include "aircraft/aircraft_model.h"
#include "aircraft/category_rules.h"
#include "airports/airport_directory.h"
#include "generation/replacement.h"
#include "traffic/traffic_records.h"

// What the main window says when a stage is not ready (the spelling is the
// program's own).
inline constexpr const char* kImportTrafficRefusal =
    "Aircraft and scenry must be already imported to import AI traffic";
inline constexpr const char* kGenerateRefusal =
    "Aircraft, scenry and traffic must be already imported to generate new AI traffic";

// The one store of a run: each front end hands every stage the members it
// fills or reads, and later stages read what earlier ones filled. Which
// stages are done follows from the members alone.
class CTrafficDatabase {
  public:
    CTrafficDatabase() = default;
    // Every window works on the one database by reference; a copy would
    // silently split the run's state.
    CTrafficDatabase(const CTrafficDatabase&) = delete;
    CTrafficDatabase& operator=(const CTrafficDatabase&) = delete;

    std::vector<AircraftModel>& aircraftModels() { return records_.aircraftModels; }
    const std::vector<AircraftModel>& aircraftModels() const { return records_.aircraftModels; }
    AirportDirectory& airportDirectory() { return records_.airportDirectory; }
    const AirportDirectory& airportDirectory() const { return records_.airportDirectory; }
    std::vector<FlightPlan>& flightPlans() { return records_.flightPlans; }
    const std::vector<FlightPlan>& flightPlans() const { return records_.flightPlans; }
    std::map<std::string, TrafficAircraft>& trafficAircraft() { return records_.trafficAircraft; }
    const std::map<std::string, TrafficAircraft>& trafficAircraft() const {
        return records_.trafficAircraft;
    }
    CategoryTable& categories() { return records_.categories; }
    const CategoryTable& categories() const { return records_.categories; }
    // All of them, as the generation reads them.
    const ImportedRecords& records() const { return records_; }

    // At least one aircraft model and an airport directory with every level
    // filled.
    bool CanImportTraffic() const;
    // The same, and at least one flight plan.
    bool CanGenerate() const;

  private:
    ImportedRecords records_;
};

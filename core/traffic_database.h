#pragma once

#include <map>
#include <string>
#include <vector>

#include "aircraft/aircraft_model.h"
#include "aircraft/category_rules.h"
#include "airports/airport_directory.h"
#include "traffic/traffic_records.h"

// What the main window says when a stage is not ready (the spelling is the
// program's own).
inline constexpr const char* kImportTrafficRefusal =
    "Aircraft and scenry must be already imported to import AI traffic";
inline constexpr const char* kGenerateRefusal =
    "Aircraft, scenry and traffic must be already imported to generate new AI traffic";

// The one store of a run: each stage fills its members through the
// accessors, and later stages read them. Which stages are done follows from
// the members alone.
class CTrafficDatabase {
  public:
    CTrafficDatabase() = default;
    // Every window works on the one database by reference; a copy would
    // silently split the run's state.
    CTrafficDatabase(const CTrafficDatabase&) = delete;
    CTrafficDatabase& operator=(const CTrafficDatabase&) = delete;

    std::vector<AircraftModel>& aircraftModels() { return aircraftModels_; }
    const std::vector<AircraftModel>& aircraftModels() const { return aircraftModels_; }
    AirportDirectory& airportDirectory() { return airportDirectory_; }
    const AirportDirectory& airportDirectory() const { return airportDirectory_; }
    std::vector<FlightPlan>& flightPlans() { return flightPlans_; }
    const std::vector<FlightPlan>& flightPlans() const { return flightPlans_; }
    std::map<std::string, TrafficAircraft>& trafficAircraft() { return trafficAircraft_; }
    const std::map<std::string, TrafficAircraft>& trafficAircraft() const {
        return trafficAircraft_;
    }
    CategoryTable& categories() { return categories_; }
    const CategoryTable& categories() const { return categories_; }

    // At least one aircraft model and an airport directory with every level
    // filled.
    bool CanImportTraffic() const;
    // The same, and at least one flight plan.
    bool CanGenerate() const;

  private:
    std::vector<AircraftModel> aircraftModels_;
    AirportDirectory airportDirectory_;
    std::vector<FlightPlan> flightPlans_;
    std::map<std::string, TrafficAircraft> trafficAircraft_;
    CategoryTable categories_;
};

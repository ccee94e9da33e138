/*
 * Finds the key of an aircraft by its title, then parses each plan line and turns those that carry
 * this key into rows.
 */
#include "generation/flights_by_aircraft.h"

#include "traffic/traffic_files.h"

namespace {

std::string DescribeAirport(const std::string& icao, const AirportDirectory& directory) {
    AirportEntry airport;
    directory.LookupAirport(icao, airport);
    return airport.name + ", " + airport.country + " (" + icao + ")";
}

}  // namespace

std::vector<FlightRow> ListFlightsOfAircraft(const std::string& title,
                                             const std::vector<std::string>& newPlanLines,
                                             const std::vector<FlightOutcome>& planOutcomes,
                                             const std::map<std::string, NewAircraft>& newAircraft,
                                             const AirportDirectory& directory) {
    // Points into newAircraft, so no key is copied; null after the loop means that no entry has
    // the title.
    const std::string* key = nullptr;
    for (const auto& [aircraftKey, aircraft] : newAircraft) {
        if (aircraft.title == title) {
            key = &aircraftKey;
            break;
        }
    }
    std::vector<FlightRow> rows;
    if (!key) {
        return rows;
    }
    for (size_t i = 0; i < newPlanLines.size(); ++i) {
        FlightPlan plan;
        // The read comes first because it fills `plan`; a line it rejects yields no row but still
        // uses up its index.
        if (!ReadFlightPlanLine(newPlanLines[i], plan) || plan.aircraftKey != *key) {
            continue;
        }
        FlightRow row;
        if (!plan.legs.empty()) {
            row.from = DescribeAirport(plan.legs[0].airport, directory);
        }
        if (plan.legs.size() > 1) {
            row.to = DescribeAirport(plan.legs[1].airport, directory);
        }
        if (i < planOutcomes.size()) {
            row.outcome = OutcomeName(planOutcomes[i]);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

/*
 * Tells whether traffic import and generation may start, the second check building on the first.
 */
#include "core/traffic_database.h"

bool CTrafficDatabase::CanImportTraffic() const {
    const DirectoryCounts counts = airportDirectory_.CountDirectory();
    // A zero at one level, say states, is enough to refuse.
    return !aircraftModels_.empty() && counts.regions > 0 && counts.countries > 0 &&
           counts.states > 0 && counts.cities > 0 && counts.airports > 0;
}

bool CTrafficDatabase::CanGenerate() const {
    return CanImportTraffic() && !flightPlans_.empty();
}

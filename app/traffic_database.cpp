/*
 * Judges readiness from the stored records at each call, so emptying a list makes its stage
 * unready again without any flag.
 */
#include "app/traffic_database.h"

bool CTrafficDatabase::CanImportTraffic() const {
    const DirectoryCounts counts = records_.airportDirectory.CountDirectory();
    return !records_.aircraftModels.empty() && counts.regions > 0 && counts.countries > 0 &&
           counts.states > 0 && counts.cities > 0 && counts.airports > 0;
}

bool CTrafficDatabase::CanGenerate() const {
    return CanImportTraffic() && !records_.flightPlans.empty();
}

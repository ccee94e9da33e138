#include "app/run_leftovers.h"

#include "generation/generate_traffic.h"
#include "simulator/carried_tools.h"
#include "simulator/file_io.h"
#include "simulator/traffic_file_names.h"

void RemoveLeftoversOfKilledRuns(const WorkingFolder& folder) {
    // Those the stages write, and those the carried tools write there.
    for (const char* name : {"sccache.txt", kReportFileName, kAircraftFileName,
                             kFlightPlansFileName, kAirportsFileName, "temp.sca"}) {
        RemoveStaleTemporaryFiles(folder.File(name));
    }
    RemoveEndedRunFolders();
}

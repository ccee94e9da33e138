// The shared test support is what every other test stands on: a prefix the
// program cannot read, or a file write that fails unseen, would make tests
// pass or fail for the wrong reason.

#include <gtest/gtest.h>

#include "simulator/host_path.h"
#include "simulator/simulator_root.h"
#include "tests/support/test_support.h"
#include "tests/support/wine_prefix.h"

namespace fs = std::filesystem;
using namespace testing_support;

TEST(SimulatorPrefix, IsFoundByTheProgramsOwnLookupAtEachRoot) {
    for (const char* windowsRoot : {"C:\\FS2002", "C:\\Program Files\\Microsoft Games\\FS 2002"}) {
        SCOPED_TRACE(windowsRoot);
        const SimulatorPrefix sim(windowsRoot);
        int failure = 0;
        EXPECT_EQ(FindSimulatorRoot(sim.prefix(), failure), windowsRoot);
        const std::string root(windowsRoot);
        EXPECT_EQ(ResolveHostPath(sim.prefix(), root), sim.root());
        EXPECT_EQ(ResolveHostPath(sim.prefix(), root + "\\AIRCRAFT"), sim.aircraftFolder());
        EXPECT_EQ(ResolveHostPath(sim.prefix(), root + "\\SCENEDB\\AFDFILES\\SCENERY"),
                  sim.afdFolder());
        EXPECT_EQ(ResolveHostPath(sim.prefix(), root + "\\SCENEDB\\ATC\\SCENERY"),
                  sim.trafficFolder());
        EXPECT_TRUE(fs::is_directory(sim.work()));
    }
    EXPECT_THROW(SimulatorPrefix("D:\\FS2002"), std::invalid_argument);
}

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

// The second root has blanks and three levels. The lookups below ask in capitals for folders that
// stand on disk in mixed case, such as Scenedb/AfdFiles, so they pass only if the host path is
// matched without regard to case.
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

TEST(TestFiles, WriteAndReadBackExactlyOrThrowNamingTheFile) {
    TempDir temp;
    // The explicit length of 7 keeps the NUL and the c after it, which a plain C string would
    // lose. With 200007 bytes in all, ReadFile has to fill its 65536-byte buffer more than once.
    const std::string bytes = std::string("a\r\nb\n\0c", 7) + std::string(200000, 'x');
    WriteFile(temp / "new" / "folder" / "file.bin", bytes);
    EXPECT_EQ(ReadFile(temp / "new" / "folder" / "file.bin"), bytes);

    // The cases fail at different steps. /dev/full opens and then refuses the write; a folder
    // opens for reading and fails at the first read, but cannot even be opened for writing.
    const struct {
        const char* what;
        fs::path path;
        bool writing;
        const char* reason;
    } cases[] = {
        // /dev/full answers every write as a full disk does.
        {"full disk", "/dev/full", true, "No space left on device"},
        {"missing file", temp / "missing.txt", false, "No such file or directory"},
        {"a folder", temp / "new", false, "Is a directory"},
        {"writing a folder", temp / "new", true, "Is a directory"},
    };
    for (const auto& c : cases) {
        try {
            if (c.writing) {
                WriteFile(c.path, "bytes");
            } else {
                ReadFile(c.path);
            }
            // Reached only when the call returned without throwing.
            ADD_FAILURE() << c.what << ": no error";
        } catch (const std::runtime_error& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find(c.path.string()), std::string::npos) << message;
            EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        }
    }
}

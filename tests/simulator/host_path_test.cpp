#include "simulator/host_path.h"

#include <gtest/gtest.h>

#include "tests/support/test_support.h"
#include "tests/support/wine_prefix.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

// An installation as a real one looks: folder names in mixed case, and
// two entries that differ only in case (a folder copied in beside another).
class HostPathTest : public ::testing::Test {
  protected:
    void SetUp() override {
        prefix = MakeWinePrefix(temp / "prefix");
        driveC = prefix / "drive_c";
        WriteFile(driveC / "FS2002" / "Aircraft" / "b737_400" / "aircraft.cfg", "[fltsim.0]\n");
        WriteFile(driveC / "FS2002" / "Scenedb" / "AFDfiles" / "Scenery" / "AFD_EUR.BGL", "x");
        fs::create_directories(driveC / "FS2002" / "Data");
        fs::create_directories(driveC / "FS2002" / "DATA");
    }

    TempDir temp;
    fs::path prefix;
    fs::path driveC;
};

}  // namespace

TEST_F(HostPathTest, MatchesEveryComponentWithoutRegardToCase) {
    const fs::path fs2002 = driveC / "FS2002";
    const struct {
        const char* windowsPath;
        fs::path host;
    } cases[] = {
        {"C:\\FS2002", fs2002},
        {"c:\\fs2002\\AIRCRAFT\\B737_400\\Aircraft.CFG",
         fs2002 / "Aircraft" / "b737_400" / "aircraft.cfg"},
        {"C:\\FS2002\\\\SCENEDB\\afdfiles\\SCENERY\\afd_eur.bgl",
         fs2002 / "Scenedb" / "AFDfiles" / "Scenery" / "AFD_EUR.BGL"},
        {"C:/FS2002/aircraft/", fs2002 / "Aircraft"},
        {"C:\\FS2002\\.\\Aircraft\\..\\Scenedb", fs2002 / "Scenedb"},
        {"C:\\..\\..\\FS2002", fs2002},
        {"C:\\", driveC},
        // A file about to be created keeps the name it is given.
        {"C:\\FS2002\\aircraft\\airlines.cfg", fs2002 / "Aircraft" / "airlines.cfg"},
        {"C:\\FS2002\\SCENEDB\\ATC\\BACKUP_TRAFFIC.BGL", fs::path()},
        {"C:\\FS2002\\Missing\\aircraft.cfg", fs::path()},
        {"C:\\FS2002\\Aircraft\\b737_400\\aircraft.cfg\\x", fs::path()},
        {"D:\\FS2002", fs::path()},
        {"FS2002\\Aircraft", fs::path()},
        {"\\\\server\\share\\FS2002", fs::path()},
        {"", fs::path()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ResolveHostPath(prefix, c.windowsPath), c.host) << c.windowsPath;
    }
}

// Windows would open either of two names that differ only in case, so the
// resolver takes neither, the exact spelling included, and names both.
TEST_F(HostPathTest, TwoEntriesThatDifferOnlyInCaseAreNamedAndNeitherIsTaken) {
    const fs::path fs2002 = driveC / "FS2002";
    WriteFile(fs2002 / "Aircraft" / "airlines.cfg", "");
    WriteFile(fs2002 / "Aircraft" / "AIRLINES.CFG", "");
    const std::string data = (fs2002 / "DATA").string() + " and " + (fs2002 / "Data").string();
    const struct {
        const char* windowsPath;
        std::string names;
        const char* takenFor;
    } cases[] = {
        {"C:\\FS2002\\Data", data, "C:\\FS2002\\Data"},
        {"C:\\FS2002\\data", data, "C:\\FS2002\\data"},
        {"c:\\fs2002\\DATA\\new.cfg", data, "c:\\fs2002\\DATA"},
        {"C:\\FS2002\\Aircraft\\airlines.cfg",
         (fs2002 / "Aircraft" / "AIRLINES.CFG").string() + " and " +
             (fs2002 / "Aircraft" / "airlines.cfg").string(),
         "C:\\FS2002\\Aircraft\\airlines.cfg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.windowsPath);
        const HostPathLookup lookup = LookUpHostPath(prefix, c.windowsPath);
        EXPECT_EQ(lookup.path, fs::path());
        EXPECT_EQ(lookup.ambiguity, c.names +
                                        " differ only in letter case, and Windows would take any "
                                        "of them for " +
                                        c.takenFor +
                                        ". Move the one that does not belong out of the folder, "
                                        "or merge them.");
        EXPECT_EQ(ResolveHostPath(prefix, c.windowsPath), fs::path());
    }
    // A path that passes beside them has one host path and nothing to report.
    const HostPathLookup aircraft = LookUpHostPath(prefix, "C:\\FS2002\\AIRCRAFT");
    EXPECT_EQ(aircraft.path, fs2002 / "Aircraft");
    EXPECT_EQ(aircraft.ambiguity, "");
}

TEST_F(HostPathTest, FindsTheDriveLinkInEitherCaseAndUsesWinePrefix) {
    fs::create_directories(temp / "games" / "FS2002");
    fs::create_directory_symlink("../../games", prefix / "dosdevices" / "G:");
    EXPECT_EQ(ResolveHostPath(prefix, "g:\\fs2002"), temp / "games" / "FS2002");

    ScopedEnv env("WINEPREFIX", prefix.string());
    EXPECT_EQ(ResolveHostPath("C:\\fs2002\\aircraft"), driveC / "FS2002" / "Aircraft");
}

// Wine keeps names on the disk in UTF-8, while the registry gives the
// program Windows-1252 bytes, and folder listings give UTF-8 again.
TEST_F(HostPathTest, MatchesCodePageNamesAgainstTheirUtf8FormOnTheDisk) {
    const fs::path jeux = driveC / "Jeux \xc3\xa9" / "FS2002";
    fs::create_directories(jeux / "Aircraft" / "Caf\xc3\xa9 737");
    fs::create_directories(driveC / "Prix \xe2\x82\xac");  // the euro sign, 0x80 in the code page
    fs::create_directories(driveC / "Vieux\xe9");          // bytes a tool outside Wine wrote
    const struct {
        const char* windowsPath;
        fs::path host;
    } cases[] = {
        {"C:\\Jeux \xe9\\FS2002", jeux},
        {"c:\\JEUX \xe9\\fs2002\\aircraft", jeux / "Aircraft"},
        {"C:\\Jeux \xc3\xa9\\FS2002", jeux},
        // The root from the registry, the folder name from a listing.
        {"C:\\Jeux \xe9\\FS2002\\Aircraft\\Caf\xc3\xa9 737", jeux / "Aircraft" / "Caf\xc3\xa9 737"},
        {"C:\\Prix \x80", driveC / "Prix \xe2\x82\xac"},
        {"C:\\Vieux\xe9", driveC / "Vieux\xe9"},
        // A file about to be created gets the name Wine would give it.
        {"C:\\Jeux \xe9\\FS2002\\Caf\xe9.txt", jeux / "Caf\xc3\xa9.txt"},
        // Case is folded for ASCII letters only.
        {"C:\\Jeux \xc9\\FS2002", fs::path()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ResolveHostPath(prefix, c.windowsPath), c.host) << c.windowsPath;
    }
}

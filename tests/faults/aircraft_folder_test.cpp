// Aircraft folders whose entries cannot be read, even by the superuser. A
// link to nothing names no aircraft: the import passes over it without a
// word, as over a folder without an aircraft.cfg, and reads the rest. An
// aircraft.cfg that is there but cannot be read fails the import naming it:
// passed over, its airlines would drop out of airlines.cfg.

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "aircraft/aircraft_import.h"
#include "simulator/host_path.h"
#include "tests/aircraft/recording_aircraft_window.h"
#include "tests/faults/fault_support.h"
#include "tests/support/programs.h"

namespace fs = std::filesystem;
using testing_support::RecordingAircraftWindow;
using testing_support::SampleInstallation;
using testing_support::UsingSample;

namespace {

// Leaves a socket file at `path`: bind creates the directory entry, and closing the descriptor
// does not remove it. The length must be strictly below the size of sun_path, since strcpy also
// writes the ending zero. A failed ASSERT returns from this helper alone, not from the test that
// called it.
void MakeSocket(const fs::path& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.string().size(), sizeof address.sun_path) << path;
    std::strcpy(address.sun_path, path.c_str());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << path;
    close(fd);
}

class AircraftFolderEntries : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(ImportAircraft(aircraftModels, categories, root, sample.workingFolder(), clean)
                        .complete());
        models = aircraftModels.size();
    }

    const SampleInstallation sample{{"--plans", "10"}};
    const UsingSample using_{sample};
    const std::string root = "C:\\FS2002";
    const fs::path aircraft = ResolveHostPath(root + "\\AIRCRAFT");
    // Named to be listed among the sample's folders, not first or last.
    const fs::path broken = aircraft / "AI_B744_broken";
    std::vector<AircraftModel> aircraftModels;
    CategoryTable categories;
    RecordingAircraftWindow clean;
    size_t models = 0;
};

}  // namespace

TEST_F(AircraftFolderEntries, LinksToNothingArePassedOverAndTheRestIsRead) {
    const struct {
        const char* what;
        std::function<void()> make;
    } cases[] = {
        {"a folder that is a link to nothing",
         [&] { fs::create_symlink("/nonexistent/AI_B744", broken); }},
        {"a folder that is a link to itself",
         [&] { fs::create_symlink(broken.filename(), broken); }},
        {"a folder that is a link to an endless device",
         [&] { fs::create_symlink("/dev/zero", broken); }},
        {"an aircraft.cfg that is a link to nothing",
         [&] {
             fs::create_directory(broken);
             fs::create_symlink("/nonexistent/aircraft.cfg", broken / "aircraft.cfg");
         }},
        {"an AIRCRAFT.CFG, found in any case, that is a link to itself",
         [&] {
             fs::create_directory(broken);
             fs::create_symlink("AIRCRAFT.CFG", broken / "AIRCRAFT.CFG");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        RecordingAircraftWindow window;
        ImportAircraft(aircraftModels, categories, root, sample.workingFolder(), window);
        EXPECT_EQ(window.events, clean.events);
        EXPECT_EQ(aircraftModels.size(), models);
        fs::remove_all(broken);
    }
}

TEST_F(AircraftFolderEntries, AnAircraftCfgThatIsThereButCannotBeReadFailsTheImportNamingIt) {
    const fs::path file = broken / "aircraft.cfg";
    const struct {
        const char* what;
        std::function<void()> make;
    } cases[] = {
        {"a folder", [&] { fs::create_directories(file); }},
        // Read as a file, it would wait for a writer, or never end.
        {"a named pipe", [&] { ASSERT_EQ(mkfifo(file.c_str(), 0644), 0); }},
        {"a link to an endless device", [&] { fs::create_symlink("/dev/zero", file); }},
        {"a socket", [&] { MakeSocket(file); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::create_directory(broken);
        c.make();
        RecordingAircraftWindow window;
        EXPECT_FALSE(
            ImportAircraft(aircraftModels, categories, root, sample.workingFolder(), window)
                .complete());
        EXPECT_EQ(window.statusText, "Import failed.");
        ASSERT_EQ(window.messages.size(), 1u);
        EXPECT_EQ(
            window.messages[0].text,
            "C:\\FS2002\\AIRCRAFT\\AI_B744_broken\\aircraft.cfg cannot be read: " + file.string() +
                " is not a regular file. Replace it with the aircraft's aircraft.cfg, or "
                "remove it. Import has failed.");
        fs::remove_all(broken);
    }
}

// The superuser opens a file of mode 000, so the refusal is injected: the
// open of one aircraft.cfg fails with EACCES. The batch run stops at the
// aircraft stage and airlines.cfg keeps the callsigns it had.
TEST(AircraftStage, AnAircraftCfgThatCannotBeOpenedEndsTheRunAndKeepsAirlinesCfg) {
    if (!fault_testing::InjectionWorks()) {
        GTEST_SKIP() << "no strace, or this process may not trace the ones it starts";
    }
    const SampleInstallation sample({"--plans", "10"});
    const fs::path airlines = sample.root() / "Aircraft" / "airlines.cfg";
    testing_support::WriteFile(airlines, "EARLIER LIST\r\n");
    const fs::path file = fs::canonical(sample.root() / "Aircraft" / "AI_B744" / "aircraft.cfg");

    const testing_support::ProgramRun run = fault_testing::RunCliTraced(
        {"-P", file.string(), "-e", "trace=openat", "-e", "inject=openat:error=EACCES"},
        {"--quiet", "--write-airlines", "--no-save"}, sample.work(), sample.prefix());

    EXPECT_EQ(run.exitCode, 3) << run.err;
    EXPECT_EQ(run.out, "Aircraft: Import failed.\n");
    EXPECT_EQ(run.err,
              "Velmora: error: C:\\FS2002\\AIRCRAFT\\AI_B744\\aircraft.cfg cannot be read "
              "(Permission denied). Make it readable, or remove it. Import has failed.\n");
    EXPECT_EQ(testing_support::ReadFile(airlines), "EARLIER LIST\r\n");
}

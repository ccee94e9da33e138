// Aircraft folders whose entries cannot be read, even by the superuser: the
// import passes over each of them without a word, as over a folder without
// an aircraft.cfg, and reads the rest.

#include <sys/socket.h>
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

}  // namespace

TEST(ImportAircraft, PassesOverEntriesThatCannotBeReadAndReadsTheRest) {
    const SampleInstallation sample({"--plans", "10"});
    const UsingSample using_(sample);
    const std::string root = "C:\\FS2002";
    std::vector<AircraftModel> aircraftModels;
    CategoryTable categories;
    // The import of the untouched sample sets the standard; its recorded events and model count
    // are what each broken case must reproduce.
    RecordingAircraftWindow clean;
    ImportAircraft(aircraftModels, categories, root, clean);
    // Without this stop, a sample that never imports could make the comparisons below pass,
    // failure matching failure.
    ASSERT_TRUE(clean.generateEnabled);
    const size_t models = aircraftModels.size();

    const fs::path aircraft = ResolveHostPath(root + "\\AIRCRAFT");
    // Named to be listed among the sample's folders, not first or last.
    const fs::path broken = aircraft / "AI_B744_broken";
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
             // A relative target is looked up from the link's own folder, so this one leads back
             // to itself.
             fs::create_symlink("AIRCRAFT.CFG", broken / "AIRCRAFT.CFG");
         }},
        // Read as a file, it would never end.
        {"an aircraft.cfg that is a link to an endless device",
         [&] {
             fs::create_directory(broken);
             fs::create_symlink("/dev/zero", broken / "aircraft.cfg");
         }},
        {"an aircraft.cfg that is a socket",
         [&] {
             fs::create_directory(broken);
             MakeSocket(broken / "aircraft.cfg");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        RecordingAircraftWindow window;
        // The vector still holds the models of the import before, so the equal count below also
        // shows that an import replaces them instead of adding to them.
        ImportAircraft(aircraftModels, categories, root, window);
        EXPECT_EQ(window.events, clean.events);
        EXPECT_EQ(aircraftModels.size(), models);
        // Frees the name for the next case, whose create call needs it unused. remove_all deletes
        // a link itself and leaves its target, such as /dev/zero, alone.
        fs::remove_all(broken);
    }
}

/*
 * Checks how the aircraft models' callsigns become airlines.cfg, first as plain text from
 * FormatAirlinesFile and then on disk through GenerateAirlinesFile. The disk tests on the
 * AirlineList fixture run against a temporary Wine prefix, with WINEPREFIX leading the simulator's
 * Windows path there. A recording window takes the place of the user interface, so a test compares
 * the messages shown as well as the files left behind. The failure tests put an obstacle in place
 * first, then expect one error message and an unchanged folder. The last test imports a generated
 * sample installation and compares the written list with the imported models and the sample's own
 * report.
 */
#include "aircraft/airline_list.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "aircraft/aircraft_import.h"
#include "simulator/host_path.h"
#include "tests/aircraft/recording_aircraft_window.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/programs.h"
#include "tests/support/wine_prefix.h"

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::RecordingAircraftWindow;
using testing_support::ScopedEnv;
using testing_support::TempDir;
using testing_support::WriteFile;

using testing_support::FileSizeLimit;

namespace {

constexpr const char* kRoot = "C:\\FS2002";
constexpr const char* kCannotOpen =
    "Could not open airlines.cfg for writing. The file might be read-only.";

// Each airline gets a variation under its own title, so repeated airlines stay separate entries.
// Those at even positions are marked for AI use and those at odd positions are not, which lets a
// test see whether excluded variations still count.
AircraftModel ModelWithAirlines(std::vector<std::string> airlines) {
    AircraftModel model;
    for (size_t i = 0; i < airlines.size(); ++i) {
        AircraftEntry& entry = model.variations["Paint " + std::to_string(i)];
        entry.atcAirline = airlines[i];
        entry.useForAi = i % 2 == 0;
    }
    return model;
}

// The names in a folder, to see that no temporary file is left behind.
std::set<std::string> Names(const fs::path& folder) {
    // Looks at one level only, without subfolders. The iterator throws if the folder does not
    // exist, so callers check that first where it may be gone.
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// A Wine prefix with the simulator's aircraft folder and its airlines.cfg.
class AirlineList : public ::testing::Test {
  protected:
    // GoogleTest builds a new fixture for each test, so each one starts from the old list and no
    // backup.
    AirlineList()
        : prefix_(testing_support::MakeWinePrefix(dir_ / "prefix")),
          aircraft_(prefix_ / "drive_c" / "FS2002" / "Aircraft"),
          wine_("WINEPREFIX", prefix_.string()) {
        WriteFile(aircraft_ / "airlines.cfg", kOldList);
    }

    // None of these lines is among those generated from models_, since SPEEDBIRD and Speedbird
    // differ in case. A list that was merged instead of replaced would therefore show.
    static constexpr const char* kOldList = "AEROFLOT\r\nAIR CANADA\r\nSPEEDBIRD\r\n";
    // Together these give LUFTHANSA, Lufthansa and Speedbird: the empty airline drops out, and U
    // (0x55) sorts before u (0x75).
    const std::vector<AircraftModel> models_ = {ModelWithAirlines({"Speedbird", "LUFTHANSA"}),
                                                ModelWithAirlines({"", "Lufthansa"})};
    // Members are initialised in the order declared here, not in that of the constructor's list.
    // dir_ must stay ahead of prefix_, and prefix_ ahead of aircraft_ and wine_, because each is
    // built from the earlier ones.
    TempDir dir_;
    fs::path prefix_;
    fs::path aircraft_;
    ScopedEnv wine_;
};

}  // namespace

TEST(FormatAirlinesFile, ListsEachCallsignOnceInByteOrder) {
    const struct {
        const char* what;
        std::vector<AircraftModel> models;
        std::string expected;
    } cases[] = {
        {"one airline in two cases gives two lines",
         {ModelWithAirlines({"Speedbird", "SPEEDBIRD"}), ModelWithAirlines({"Speedbird"})},
         "SPEEDBIRD\r\nSpeedbird\r\n"},
        {"no line for the empty airline; excluded variations count",
         {ModelWithAirlines({"", "Lufthansa", "", "KLM"})},
         "KLM\r\nLufthansa\r\n"},
        {"inner blanks and bytes past ASCII are kept, and sort as unsigned bytes",
         {ModelWithAirlines({"\xC4GYPTEN", "Speed Bird", "ZULU"})},
         "Speed Bird\r\nZULU\r\n\xC4GYPTEN\r\n"},
        {"no aircraft: an empty file", {}, ""},
    };
    // In the second case both named airlines stand at odd positions, so they are excluded from AI
    // use and must still be listed. In the third, 0xC4 is 196 unsigned and sorts after Z (0x5A);
    // as a signed char it would be negative and come first.
    for (const auto& c : cases) {
        EXPECT_EQ(FormatAirlinesFile(c.models), c.expected) << c.what;
    }
}

// The first rewrite keeps the simulator's own list beside it, and later ones
// leave that copy as it is.
TEST_F(AirlineList, ReplacesTheListAndKeepsItsPermissions) {
    // A mode that a newly created file would not usually get, so keeping it has to be done on
    // purpose.
    fs::permissions(aircraft_ / "airlines.cfg", fs::perms(0640));
    // The second press finds the generated list in place. If it copied that over the backup, the
    // comparison with kOldList after the loop would fail.
    for (int press = 1; press <= 2; ++press) {
        RecordingAircraftWindow window;
        GenerateAirlinesFile(models_, kRoot, window);
        EXPECT_EQ(ReadFile(aircraft_ / "airlines.cfg"), "LUFTHANSA\r\nLufthansa\r\nSpeedbird\r\n")
            << "press " << press;
        EXPECT_EQ(window.events,
                  std::vector<std::string>{"message: airlines.cfg updated successfully."});
        // Stops the test here on failure, as the next lines index the first message.
        ASSERT_EQ(window.messages.size(), 1u);
        EXPECT_EQ(window.messages[0].caption, "Velmora");
        EXPECT_EQ(window.messages[0].icon, MessageIcon::Information);
    }
    EXPECT_EQ(fs::status(aircraft_ / "airlines.cfg").permissions(), fs::perms(0640));
    EXPECT_EQ(Names(aircraft_), (std::set<std::string>{"BACKUP_airlines.cfg", "airlines.cfg"}));
    EXPECT_EQ(ReadFile(aircraft_ / "BACKUP_airlines.cfg"), kOldList);
    fs::remove(aircraft_ / "BACKUP_airlines.cfg");

    // Without an earlier list one is made; without aircraft it is empty.
    fs::remove(aircraft_ / "airlines.cfg");
    RecordingAircraftWindow window;
    GenerateAirlinesFile({}, kRoot, window);
    EXPECT_EQ(ReadFile(aircraft_ / "airlines.cfg"), "");
    EXPECT_EQ(window.events,
              std::vector<std::string>{"message: airlines.cfg updated successfully."});
}

TEST_F(AirlineList, WhatCannotBeOpenedForWritingIsLeftAsItWas) {
    const struct {
        const char* what;
        void (*prepare)(const fs::path& aircraft);
    } cases[] = {
        {"no aircraft folder", [](const fs::path& aircraft) { fs::remove_all(aircraft); }},
        {"a file in place of the aircraft folder",
         [](const fs::path& aircraft) {
             fs::remove_all(aircraft);
             WriteFile(aircraft, "not a folder");
         }},
        {"a folder in place of airlines.cfg",
         [](const fs::path& aircraft) {
             fs::remove(aircraft / "airlines.cfg");
             fs::create_directory(aircraft / "airlines.cfg");
         }},
        // Replacing would put a regular file in place of the device.
        {"a link to a device",
         [](const fs::path& aircraft) {
             fs::remove(aircraft / "airlines.cfg");
             fs::create_symlink("/dev/full", aircraft / "airlines.cfg");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Undoes the previous case, whether it left a folder, a plain file or nothing. remove_all
        // deletes a symbolic link itself and does not follow it, so the device is untouched.
        fs::remove_all(aircraft_);
        WriteFile(aircraft_ / "airlines.cfg", kOldList);
        c.prepare(aircraft_);
        const fs::path parent = aircraft_.parent_path();
        const std::set<std::string> before = Names(parent);
        const bool folder = fs::is_directory(aircraft_);
        // Without a folder there is nothing to list and Names would throw; the value is then a
        // filler that is not compared.
        const std::set<std::string> inFolderBefore = folder ? Names(aircraft_) : before;

        RecordingAircraftWindow window;
        GenerateAirlinesFile(models_, kRoot, window);
        EXPECT_EQ(window.events, std::vector<std::string>{std::string("message: ") + kCannotOpen});
        ASSERT_EQ(window.messages.size(), 1u);
        EXPECT_EQ(window.messages[0].icon, MessageIcon::Error);
        EXPECT_EQ(Names(parent), before);
        if (folder) {
            EXPECT_EQ(Names(aircraft_), inFolderBefore);
        }
    }
    // /dev/full can be opened for writing, so the refusal has to come from noticing what the link
    // leads to. The device itself must still be one afterwards.
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

// The read-only attribute keeps it, for the superuser too.
TEST_F(AirlineList, AReadOnlyListIsLeftAsItWas) {
    // When the tests run as root, opening a 0444 file for writing succeeds, so the refusal must
    // come from looking at the permission bits.
    fs::permissions(aircraft_ / "airlines.cfg", fs::perms(0444));
    RecordingAircraftWindow window;
    GenerateAirlinesFile(models_, kRoot, window);
    EXPECT_EQ(window.events, std::vector<std::string>{std::string("message: ") + kCannotOpen});
    EXPECT_EQ(ReadFile(aircraft_ / "airlines.cfg"), kOldList);
}

// Whether the copy of the simulator's own list or the new list breaks off,
// both stay as they were.
TEST_F(AirlineList, AWriteThatBreaksOffKeepsTheEarlierList) {
    const struct {
        bool keptBefore;
        const char* message;
    } cases[] = {
        {false,
         "The simulator's own airlines.cfg could not be kept as "
         "C:\\FS2002\\AIRCRAFT\\BACKUP_airlines.cfg: cannot write "},
        {true, "airlines.cfg was not changed: cannot write "},
    };
    // The order matters. The first case has no backup, so the copy is written first and fails,
    // leaving none behind; the second puts a backup there, so the copy is skipped and the new list
    // is what fails.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        std::set<std::string> names{"airlines.cfg"};
        if (c.keptBefore) {
            WriteFile(aircraft_ / "BACKUP_airlines.cfg", "KEPT\r\n");
            names.insert("BACKUP_airlines.cfg");
        }
        RecordingAircraftWindow window;
        {
            // The old and the new list are 33 bytes each, so either write breaks off at this
            // limit. The block ends the limit before the results are read and reported.
            FileSizeLimit limit(10);
            GenerateAirlinesFile(models_, kRoot, window);
        }
        EXPECT_EQ(ReadFile(aircraft_ / "airlines.cfg"), kOldList);
        EXPECT_EQ(Names(aircraft_), names);
        ASSERT_EQ(window.messages.size(), 1u);
        EXPECT_EQ(window.messages[0].icon, MessageIcon::Error);
        // Finding the text at position 0 means the message starts with it; what follows names a
        // path that differs between runs.
        EXPECT_EQ(window.messages[0].text.rfind(c.message, 0), 0u) << window.messages[0].text;
        // This is the system's text for EFBIG, which shows that the size limit, not some other
        // error, stopped the write.
        EXPECT_NE(window.messages[0].text.find("File too large"), std::string::npos)
            << window.messages[0].text;
    }
}

TEST(GenerateAirlinesFile, ListsTheCallsignsOfTheImportedSample) {
    testing_support::SampleInstallation sample({"--plans", "10"});
    testing_support::UsingSample using_(sample);
    std::vector<AircraftModel> aircraftModels;
    CategoryTable categories;
    RecordingAircraftWindow window;
    ASSERT_TRUE(ImportAircraft(aircraftModels, categories, kRoot, sample.workingFolder(), window)
                    .complete());
    GenerateAirlinesFile(aircraftModels, kRoot, window);
    // The import recorded into the same window, so only the last event is sure to belong to the
    // list.
    EXPECT_EQ(window.events.back(), "message: airlines.cfg updated successfully.");

    // As many lines as the sample has airlines, each a callsign of its files.
    const std::string list = ReadFile(ResolveHostPath("C:\\FS2002\\AIRCRAFT\\airlines.cfg"));
    std::set<std::string> callsigns;
    for (const AircraftModel& model : aircraftModels) {
        for (const auto& [title, entry] : model.variations) {
            // Variations without an airline put an empty string in this set, which is why the loop
            // below rejects empty lines separately.
            callsigns.insert(entry.atcAirline);
        }
    }
    size_t lines = 0;
    // Cuts the list at each CRLF: in "KLM\r\nBAW\r\n" the first line ends at 3 and the next starts
    // at 5. Text after the last CRLF is not visited, so the check after the loop requires the list
    // to end with one.
    for (size_t at = 0, end; (end = list.find("\r\n", at)) != std::string::npos; at = end + 2) {
        const std::string line = list.substr(at, end - at);
        EXPECT_TRUE(!line.empty() && callsigns.count(line)) << "'" << line << "'";
        ++lines;
    }
    // The size test keeps the subtraction from wrapping round on a shorter list, which is compared
    // whole and fails.
    EXPECT_EQ(list.size() >= 2 ? list.substr(list.size() - 2) : list, "\r\n");
    // The leading comma and blank keep 3 lines from matching a report of 13 airlines.
    EXPECT_NE(sample.report().find(", " + std::to_string(lines) + " airlines\n"), std::string::npos)
        << lines << " lines\n"
        << sample.report();
}

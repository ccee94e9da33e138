/*
 * Runs the cached airport import against a temporary folder and checks the directory, the window's
 * status text and the messages afterwards. Each import test writes the files it needs, puts a
 * leftover airport or status text in place, and calls LoadCached once. The leftovers show what the
 * import clears and what it leaves alone. A last test needs no files: it builds a directory by
 * hand and compares the flattened tree rows with a fixed list.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "airports/afd_import.h"
#include "airports/directory_cache.h"
#include "airports/directory_tree.h"
#include "tests/airports/recording_scenery_window.h"
#include "tests/support/test_support.h"

using testing_support::RecordingPresenter;
using testing_support::RecordingScenerySink;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

// The first digit of a record is its level, from 1 for Europe down to 5 for an airport. A record
// belongs to the nearest lower level above it, so LFKJ falls under Ajaccio and Corse. The bare 3
// is a state without a name.
constexpr const char* kCache =
    "00000009\r\n 0.60\r\n"
    "1Europe\r\n2France\r\n3\r\n4Paris\r\n5LFPG Charles de Gaulle\r\n5LFPO Orly\r\n"
    "3Corse\r\n4Ajaccio\r\n5LFKJ Campo dell'Oro\r\n";

constexpr const char* kNationalities = "[France]\r\n\"AFR\"\r\n";

struct LoadCachedTest : ::testing::Test {
    TempDir work;
    RecordingPresenter presenter;
    RecordingScenerySink window;
    AirportDirectory directory;
};

}  // namespace

TEST_F(LoadCachedTest, FillsTheDirectoryFromTheCache) {
    WriteFile(work / "sccache.txt", kCache);
    WriteFile(work / "air_nat.cfg", kNationalities);
    directory.AddAirport("Old", "Old", "Old", "Old", "Old airport", "XXXX");

    LoadCached(directory, WorkingFolder(work.path()), window);

    EXPECT_EQ(window.statusText, "Import completed. 3 airports in 1 countries");
    EXPECT_EQ(window.statusTexts.back(), "Completed.");
    AirportEntry entry;
    EXPECT_FALSE(directory.LookupAirport("XXXX", entry)) << "the directory is emptied first";
    ASSERT_TRUE(directory.LookupAirport("LFPO", entry));
    // LFPO sits below the bare 3 record, and its empty state name comes back as Default.
    EXPECT_EQ(entry.state, "Default");
    EXPECT_TRUE(presenter.messages.empty());
}

TEST_F(LoadCachedTest, RefusedCacheLeavesEverythingEmpty) {
    directory.AddAirport("Old", "Old", "Old", "Old", "Old airport", "XXXX");
    window.statusText = "earlier";

    // No sccache.txt was written, so the import is refused, yet the old airport must still go.
    LoadCached(directory, WorkingFolder(work.path()), window);

    EXPECT_EQ(window.statusText, "Not imported");
    EXPECT_EQ(directory.CountDirectory().airports, 0u);
    ASSERT_EQ(presenter.messages.size(), 1u);
    EXPECT_EQ(presenter.messages[0].caption, "Orvandel");
}

TEST_F(LoadCachedTest, WithoutNationalitiesTheAirportsStayButTheStatusDoesNotChange) {
    WriteFile(work / "sccache.txt", kCache);
    window.statusText = "earlier";

    LoadCached(directory, WorkingFolder(work.path()), window);

    EXPECT_EQ(window.statusText, "earlier");
    EXPECT_EQ(directory.CountDirectory().airports, 3u);
    EXPECT_EQ(window.statusTexts.back(), "Import failed.");
}

TEST(DirectoryTreeItems, ShowsCitiesOfTheDefaultStateBelowTheirCountry) {
    AirportDirectory directory;
    directory.AddAirport("Europe", "France", "", "Paris", "Orly", "LFPO");
    directory.AddAirport("Europe", "France", "Corse", "Ajaccio", "Campo dell'Oro", "LFKJ");
    directory.AddAirport("Europe", "France", "", "Paris", "Charles de Gaulle", "LFPG");

    struct Item {
        int depth;
        int image;
        std::string text;
    };
    // Paris has no named state, so it moves up to depth 2 but keeps the city image 3. The rows
    // don't follow the order of the AddAirport calls.
    const std::vector<Item> expected = {
        {0, 0, "Europe"},
        {1, 1, "France"},
        {2, 2, "Corse"},
        {3, 3, "Ajaccio"},
        {4, 4, "Campo dell'Oro (LFKJ)"},
        {2, 3, "Paris"},
        {3, 4, "Charles de Gaulle (LFPG)"},
        {3, 4, "Orly (LFPO)"},
    };
    const std::vector<DirectoryTreeItem> items = DirectoryTreeItems(directory);
    // An assertion, because the loop indexes both lists by the same i.
    ASSERT_EQ(items.size(), expected.size());
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].depth, expected[i].depth) << i;
        EXPECT_EQ(items[i].image, expected[i].image) << i;
        EXPECT_EQ(items[i].text, expected[i].text) << i;
    }
}

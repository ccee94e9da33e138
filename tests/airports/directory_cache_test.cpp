/*
 * Tests the text cache of the airport directory: writing it, reading it back, and refusing what is
 * not whole. A cache is a record count, a version line and then records whose first digit gives
 * the level, 1 for region to 5 for airport; each record applies to the places last named above it.
 * Stream tests use WriteCache and ReadCache with strings or a buffer that fails at a chosen byte,
 * and file tests use SaveCache and LoadCache in a temporary folder. A recording sink takes the
 * progress and a recording presenter the warnings.
 */
#include "airports/directory_cache.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <sstream>
#include <vector>

#include "tests/airports/directory_listing.h"
#include "tests/support/failing_buffer.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/in_place_of_file.h"
#include "tests/support/test_support.h"

using testing_support::FailingBuffer;
using testing_support::ReadFile;
using testing_support::RecordingPresenter;
using testing_support::RecordingSink;
using testing_support::TempDir;
using testing_support::WriteFile;

using testing_support::FileSizeLimit;

namespace {

using Lines = std::vector<std::string>;

// Stands alone where there is no usable file, and also opens the longer messages about a damaged
// or unreadable one.
const char* const kMissing = "Cache file is not yet present, or is not valid. Import first";
const char* const kOutdated = "Cache file was created with previous version. Import first";

// Empty names at every level that can have one, placed after non-empty names
// of the same level, and airport names with blanks.
AirportDirectory SampleDirectory() {
    AirportDirectory directory;
    directory.AddAirport("Asia", "Japan", "", "Tokyo", "Haneda", "RJTT");
    directory.AddAirport("Europe", "", "", "", "Nameless", "XXXX");
    directory.AddAirport("Europe", "France", "", "Paris", "Charles de Gaulle", "LFPG");
    directory.AddAirport("Europe", "France", "", "Paris", " Le Bourget", "LFPB");
    directory.AddAirport("Europe", "France", "", "Paris", "Orly", "LFPO");
    // An airport with nothing but empty fields sorts to the front of the cache and must still come
    // back after loading.
    directory.AddAirport("", "", "", "", "", "");
    return directory;
}

// The 21 counts the record lines after the version. A place is written once for all that lies
// below it, so France follows without a second "1Europe". In "5LFPB  Le Bourget" the first blank
// separates the id and the second belongs to the name.
const char* const kSampleCache =
    "00000021\r\n 0.60\r\n"
    "1\r\n2\r\n3Default\r\n4\r\n5 \r\n"
    "1Asia\r\n2Japan\r\n3Default\r\n4Tokyo\r\n5RJTT Haneda\r\n"
    "1Europe\r\n2\r\n3Default\r\n4\r\n5XXXX Nameless\r\n"
    "2France\r\n3Default\r\n4Paris\r\n5LFPB  Le Bourget\r\n5LFPG Charles de Gaulle\r\n"
    "5LFPO Orly\r\n";

Lines Progress(const RecordingSink& sink) {
    return sink.statusTexts;
}

std::string Repeated(const std::string& line, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) {
        text += line;
    }
    return text;
}

// "0% processed" up to the one before `end`.
Lines Percentages(int end) {
    // `end` itself is left out, so a full run up to "100% processed" needs 101.
    Lines texts;
    for (int percent = 0; percent < end; ++percent) {
        texts.push_back(std::to_string(percent) + "% processed");
    }
    return texts;
}

}  // namespace

TEST(WriteCache, WritesTheHierarchyDepthFirstWithCrLf) {
    std::ostringstream out;
    EXPECT_TRUE(WriteCache(out, SampleDirectory()));
    EXPECT_EQ(out.str(), kSampleCache);

    std::ostringstream empty;
    EXPECT_TRUE(WriteCache(empty, AirportDirectory()));
    EXPECT_EQ(empty.str(), "00000000\r\n 0.60\r\n");
}

TEST(WriteCache, ReportsAStreamThatFillsUp) {
    const std::string whole = kSampleCache;
    // Room for 9 bytes cuts the first line between its CR and LF, and size() - 1 loses only the
    // last byte. Even that must be reported; only the full size succeeds.
    for (size_t room : {size_t{0}, size_t{9}, size_t{40}, whole.size() - 1, whole.size()}) {
        SCOPED_TRACE(room);
        FailingBuffer disk = FailingBuffer::TakingOnly(room);
        std::ostream out(&disk);
        EXPECT_EQ(WriteCache(out, SampleDirectory()), room == whole.size());
        EXPECT_EQ(disk.written, whole.substr(0, room));
    }
}

TEST(DirectoryCache, SaveThenLoadGivesTheSameDirectory) {
    TempDir dir;
    const auto file = (dir / "sccache.txt").string();
    const AirportDirectory saved = SampleDirectory();
    ASSERT_TRUE(SaveCache(saved, file));

    AirportDirectory loaded;
    // Loading must replace this airport but leave the nationalities set on the next line, since
    // the cache does not hold them.
    loaded.AddAirport("Old", "Old", "Old", "Old", "Old", "OLD");
    loaded.nationalities()["France"] = {"Air France"};
    RecordingSink sink;
    RecordingPresenter presenter;
    EXPECT_TRUE(LoadCache(loaded, file, sink));
    EXPECT_EQ(ListAirports(loaded), ListAirports(saved));
    EXPECT_EQ(loaded.airportIndex(), saved.airportIndex());
    EXPECT_EQ(loaded.nationalities().size(), 1u);
    EXPECT_TRUE(presenter.messages.empty());

    ASSERT_FALSE(sink.statusTexts.empty());
    EXPECT_EQ(sink.statusTexts.front(), "0% processed");

    // A cache of no airports is valid: it loads with success and empties the directory that was
    // filled before.
    AirportDirectory empty;
    ASSERT_TRUE(SaveCache(empty, file));
    EXPECT_TRUE(LoadCache(loaded, file, sink));
    EXPECT_EQ(loaded.CountDirectory().regions, 0u);
    EXPECT_TRUE(loaded.airportIndex().empty());
}

TEST(ReadCache, TagDigitAloneSetsThatLevelEmpty) {
    // These lines end in LF alone, which is read as well as CR LF. The count of 12 takes in the
    // four bare digits 1 to 4 and "7junk", but not the bare "5" and "9" or the blank line.
    std::istringstream in(
        "00000012\n 0.60\n"
        "1Europe\n2France\n3S\n4Paris\n5AAAA A b\n"
        "1\n2\n3\n4\n5BBBB B\n"
        "5\n9\n\n7junk\n5CCCC\n");
    AirportDirectory directory;
    RecordingSink sink;
    EXPECT_TRUE(ReadCache(in, "sccache.txt", directory, sink));
    // "3" alone gives an empty state, which the directory stores as "Default";
    // "5" and "9" alone are too short to be records, "7junk" is one of nothing.
    EXPECT_EQ(ListAirports(directory),
              (Lines{"//Default//B=BBBB", "//Default//CCCC=", "Europe/France/S/Paris/A b=AAAA"}));
}

TEST(ReadCache, ShowsProgressOnlyWhenThePercentageChangesUpToAHundredOnceWhole) {
    // With a count of 4, each record is worth 25 percent. With 200, two records share each
    // percent, so 200 records give 101 texts and not one apiece. A count of 0 shows no progress at
    // all.
    const std::string fourRecords = " 0.60\n1R\n2C\n3S\n5ICAO Name\n";
    const struct {
        std::string file;
        Lines expected;
    } cases[] = {
        {"00000004\n" + fourRecords,
         {"0% processed", "25% processed", "50% processed", "75% processed", "100% processed"}},
        {"00000200\n 0.60\n" + Repeated("5ICAO Name\n", 200), Percentages(101)},
        // Short lines do not count as done.
        {"00000002\n 0.60\n\nx\n1Europe\n\n9junk\n", {"0% processed", "50% processed", "100% processed"}},
        {"00000000\n 0.60\n", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::istringstream in(c.file);
        AirportDirectory directory;
        RecordingSink sink;
        EXPECT_TRUE(ReadCache(in, "sccache.txt", directory, sink));
        EXPECT_EQ(Progress(sink), c.expected);
        // Each step counts off the percent of 100, for a window's bar.
        for (const StageProgress& step : sink.progress) {
            // The text and the number come from the same step, so a bar and its caption cannot
            // disagree.
            EXPECT_EQ(step.text, std::to_string(step.done) + "% processed");
            EXPECT_EQ(step.total, 100u);
        }
    }
}

TEST(ReadCache, RefusesInvalidOutdatedAndDamagedCaches) {
    // The first three records take 9 + 9 + 4 = 22 bytes, so substr(0, 22) below ends cleanly after
    // the third. Taking 4 bytes off the end leaves "5LFPO Or", a last line without its line end.
    const std::string records = "1Europe\r\n2France\r\n3S\r\n4Paris\r\n5LFPO Orly\r\n";
    // Builds the longer message: the usual first line, then what is wrong with the file and how to
    // rebuild it.
    const auto damaged = [](const std::string& reason) {
        return std::string(kMissing) + "\n\nsccache.txt is not whole: " + reason +
               ". Import from FS rebuilds sccache.txt.";
    };
    const struct {
        const char* what;
        std::string file;
        std::string message;
    } cases[] = {
        {"empty file", "", kMissing},
        {"no version line", "00000000\r\n", kMissing},
        {"version with a trailing blank", "00000001\r\n 0.60 \r\n1Europe\r\n", kOutdated},
        {"version without its blank", "00000000\r\n0.60\r\n", kOutdated},
        {"older version", "00000001\r\n 0.59\r\n1Europe\r\n", kOutdated},
        {"cut after a line", "00000005\r\n 0.60\r\n" + records.substr(0, 22),
         damaged("it holds 3 records where its first line counts 5")},
        {"cut in its last line", "00000005\r\n 0.60\r\n" + records.substr(0, records.size() - 4),
         damaged("its last line has no line end")},
        {"a count too high", "00000006\r\n 0.60\r\n" + records,
         damaged("it holds 5 records where its first line counts 6")},
        {"a count too low", "00000004\r\n 0.60\r\n" + records,
         damaged("it holds more records than its first line counts (4)")},
        {"an extra line", "00000005\r\n 0.60\r\n" + records + "5LFPG Paris\r\n",
         damaged("it holds more records than its first line counts (5)")},
        {"a count that is no number", "garbage\r\n 0.60\r\n" + records,
         damaged("it holds more records than its first line counts (0)")},
        {"a negative count", "-5\r\n 0.60\r\n" + records,
         damaged("it holds 5 records where its first line counts -5")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::istringstream in(c.file);
        AirportDirectory directory;
        // Something to lose: each refusal must leave the directory empty, with neither this
        // airport nor records read before the damage was found.
        directory.AddAirport("Europe", "France", "", "Paris", "Orly", "LFPO");
        RecordingSink sink;
        RecordingPresenter presenter;
        EXPECT_FALSE(ReadCache(in, "sccache.txt", directory, sink));
        ASSERT_EQ(presenter.messages.size(), 1u);
        EXPECT_EQ(presenter.messages[0].text, c.message);
        EXPECT_EQ(presenter.messages[0].caption, "Orvandel");
        EXPECT_EQ(presenter.messages[0].icon, MessageIcon::Warning);
        EXPECT_TRUE(directory.airportIndex().empty());
        EXPECT_EQ(directory.CountDirectory().regions, 0u);
    }
}

TEST(ReadCache, RefusesACacheThatCannotBeReadToItsEnd) {
    // The read fails at once, after the two header lines, and after two of the five records. In
    // each case the message gives the read error and not a wrong number of records.
    for (const std::string& before : {std::string(), std::string("00000005\r\n 0.60\r\n"),
                                      std::string("00000005\r\n 0.60\r\n1Europe\r\n2France\r\n")}) {
        auto buffer = FailingBuffer::GivingOnly(before);
        std::istream in(&buffer);
        AirportDirectory directory;
        RecordingSink sink;
        RecordingPresenter presenter;
        EXPECT_FALSE(ReadCache(in, "sccache.txt", directory, sink));
        ASSERT_EQ(presenter.messages.size(), 1u);
        EXPECT_EQ(presenter.messages[0].text,
                  std::string(kMissing) +
                      "\n\nCannot read sccache.txt: Input/output error. Import from FS rebuilds "
                      "sccache.txt.");
        EXPECT_TRUE(directory.airportIndex().empty());
    }
}

TEST(LoadCache, RefusesMissingAndOutdatedFiles) {
    const struct {
        const char* what;
        std::optional<std::string> file;
        const char* message;
        // Left out in the rows where nothing special stands in the file's place.
        InPlaceOfFile instead = InPlaceOfFile::Nothing;
    } cases[] = {
        {"no file", std::nullopt, kMissing},
        {"a folder", std::nullopt, kMissing, InPlaceOfFile::Folder},
        {"a named pipe", std::nullopt, kMissing, InPlaceOfFile::NamedPipe},
        {"older version", "00000001\r\n 0.59\r\n1Europe\r\n", kOutdated},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const auto file = dir / "sccache.txt";
        if (c.file) {
            WriteFile(file, *c.file);
        }
        PutInPlaceOfFile(c.instead, file);
        AirportDirectory directory;
        directory.AddAirport("Europe", "France", "", "Paris", "Orly", "LFPO");
        RecordingSink sink;
        RecordingPresenter presenter;
        EXPECT_FALSE(LoadCache(directory, file.string(), sink));
        ASSERT_EQ(presenter.messages.size(), 1u);
        EXPECT_EQ(presenter.messages[0].text, c.message);
        EXPECT_EQ(presenter.messages[0].caption, "Orvandel");
        EXPECT_EQ(presenter.messages[0].icon, MessageIcon::Warning);
        // No progress may show for a file that is refused before its first record.
        EXPECT_TRUE(sink.events.empty());
        // What cannot be opened leaves the directory alone; a file that opens replaces it.
        EXPECT_EQ(directory.airportIndex().empty(), c.file.has_value());
    }
}

TEST(SaveCache, FailedSaveKeepsThePreviousCache) {
    TempDir dir;
    const auto file = dir / "sccache.txt";
    ASSERT_TRUE(SaveCache(SampleDirectory(), file.string()));

    // The new cache is built beside the old one; a full disk breaks it halfway.
    AirportDirectory other;
    other.AddAirport("Europe", "Spain", "", "Madrid", "Barajas", "LEMD");
    {
        // The new cache reaches 34 bytes after its region and country, so a limit of 40 cuts it
        // inside "3Default". The block lifts the limit again before the checks.
        FileSizeLimit fullDisk(40);
        EXPECT_FALSE(SaveCache(other, file.string()));
    }
    EXPECT_EQ(ReadFile(file), kSampleCache);
    // One entry in the folder: the half-written new file has been removed.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);

    // Saving into a folder that does not exist fails and does not create it.
    EXPECT_FALSE(SaveCache(other, (dir / "missing" / "sccache.txt").string()));
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

TEST(SaveCache, ReplacesTheFileBehindALinkAndKeepsItsPermissions) {
    namespace fs = std::filesystem;
    TempDir dir;
    const auto shared = dir / "shared" / "cache.txt";
    WriteFile(shared, "old");
    fs::permissions(shared, fs::perms(0640));
    fs::create_symlink(fs::path("shared") / "cache.txt", dir / "sccache.txt");

    ASSERT_TRUE(SaveCache(SampleDirectory(), (dir / "sccache.txt").string()));
    // symlink_status looks at the link itself, where status would follow it. Putting a new file
    // over the link would fail here and leave the shared file with its old text.
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / "sccache.txt")));
    EXPECT_EQ(fs::read_symlink(dir / "sccache.txt"), fs::path("shared") / "cache.txt");
    EXPECT_EQ(ReadFile(shared), kSampleCache);
    // The content is new but the mode is still 0640, so whoever could read the shared cache before
    // still can.
    EXPECT_EQ(fs::status(shared).permissions(), fs::perms(0640));
    EXPECT_EQ(std::distance(fs::directory_iterator(shared.parent_path()), {}), 1);
}

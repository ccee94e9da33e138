/*
 * Runs the whole airport import against a throwaway simulator installation and checks what it
 * leaves behind. SampleImport builds that installation, redirects the temporary folder and
 * supplies the two recorders; a test then changes a file or the environment, calls ImportAfd, and
 * compares the directory, the messages, the status texts and the cache file. Expected airports
 * come from the reference CSV, parsed here separately. The failure tests share one demand: an
 * import that does not finish must leave what stood at sccache.txt and no copy of the extracted
 * tool.
 */
#include "airports/afd_import.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "airports/directory_cache.h"
#include "airports/nationalities.h"
#include "airports/scenery_text.h"
#include "simulator/host_path.h"
#include "tests/airports/recording_scenery_window.h"
#include "tests/support/programs.h"
#include "tests/support/test_support.h"
#include "tools/formats/afd_file.h"

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::RecordedMessage;
using testing_support::RecordingPresenter;
using testing_support::RecordingScenerySink;
using testing_support::RecordingSink;
using testing_support::SampleInstallation;
using testing_support::ScopedEnv;
using testing_support::TempDir;
using testing_support::ToolCopiesBelow;
using testing_support::UsingSample;
using testing_support::WriteFile;

namespace {

using Lines = std::vector<std::string>;

// The folder in the Windows form that the import's messages print; afdFolder() turns it into the
// host path where the tests plant files.
const char* const kAfdWindowsFolder = "C:\\FS2002\\SCENEDB\\AFDFILES\\SCENERY";
const char* const kToolMissing = "BGL disassembler is missing. Import has failed.";
// A well-formed cache of no records. It is byte for byte what an import without airports writes,
// so one test uses it both as the cache before and as the expected result after.
const char* const kOldCache = "00000000\r\n 0.60\r\n";

// Returns the path it was given, so that a folder can be made inside a member initialiser or a
// call's argument.
fs::path MakeFolder(const fs::path& folder) {
    fs::create_directories(folder);
    return folder;
}

// A fresh sample installation, worked on as the program works on it: its work
// folder given to the import, its prefix the WINEPREFIX, and the extracted tool in a
// temporary folder of its own whose name holds a blank.
struct SampleImport {
    // The order of the members matters: each guard is built after the folder it names and, as
    // destruction runs backwards, is gone before that folder. Moving tmpdir above toolFolder would
    // read a path that is not yet constructed.
    SampleInstallation sample;
    UsingSample inSample{sample};
    TempDir temporary;
    fs::path toolFolder = MakeFolder(temporary / "temp folder");
    ScopedEnv tmpdir{"TMPDIR", toolFolder.string()};
    // Receives the messages shown without an owner window, such as those about starting the tool.
    // Messages the import gives to its own window land in window.messages, so a test can tell the
    // two apart.
    RecordingPresenter presenter;
    RecordingScenerySink window;
    AirportDirectory directory;

    // Resolved anew on each call, below the prefix of this run's sample.
    fs::path afdFolder() const { return ResolveHostPath(sample.prefix(), kAfdWindowsFolder); }
    fs::path Work(const char* name) const { return sample.work() / name; }

    // The progress lines, one per file disassembled.
    Lines Progress() const {
        Lines progress;
        // Each line once: the last one comes again with its file done.
        for (const std::string& text : window.statusTexts) {
            // Compares only with the last line kept, so A, A, B becomes A, B, while a line that
            // came back after another one would be listed again and fail the comparison.
            if (text.starts_with("Importing AFD: ") &&
                (progress.empty() || progress.back() != text)) {
                progress.push_back(text);
            }
        }
        return progress;
    }
};

// The first six columns of a CSV row, in file order; ReadReferenceAirports fills it by position.
struct CsvAirport {
    std::string icao, name, city, state, country, region;
};

// Rows of data/airports.csv, from which the sample's directory files are made.
std::vector<CsvAirport> ReadReferenceAirports() {
    const std::string text = ReadFile(fs::path(VELMORA_SOURCE_DIR) / "data" / "airports.csv");
    // Starts with one row of one empty field, so rows.back().back() exists before the first
    // character is read.
    std::vector<std::vector<std::string>> rows(1, std::vector<std::string>(1));
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // A doubled quote inside a quoted field stands for one quote: "Say ""Hi""" in the file
            // gives Say "Hi". The extra ++i steps over the second quote, which would otherwise be
            // taken for the end of the field.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                rows.back().back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                // Commas and line ends within quotes arrive here and stay part of the field.
                rows.back().back() += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            rows.back().emplace_back();
        } else if (c == '\n') {
            // The new row again starts with one empty field. After a final line end this leaves a
            // row of a single field, which the size check below drops.
            rows.emplace_back(1);
        } else if (c != '\r') {
            // A carriage return outside quotes is dropped, so files with CR LF and with LF parse
            // alike.
            rows.back().back() += c;
        }
    }
    std::vector<CsvAirport> airports;
    // Row 0 holds the column names.
    for (size_t r = 1; r < rows.size(); ++r) {
        const std::vector<std::string>& row = rows[r];
        if (row.size() >= 6) {
            airports.push_back({row[0], row[1], row[2], row[3], row[4], row[5]});
        }
    }
    return airports;
}

// The ICAO id at a place of the hierarchy, or "(none)".
std::string IcaoAt(const AirportDirectory& directory, const std::string& region,
                   const std::string& country, const std::string& state, const std::string& city,
                   const std::string& name) {
    // Goes down one level at a time, region, country, state, city, name, and stops at the first
    // that is absent, so a wrong place shows as "(none)" in the failed comparison.
    const auto r = directory.regions().find(region);
    if (r == directory.regions().end())
        return "(none)";
    const auto c = r->second.find(country);
    if (c == r->second.end())
        return "(none)";
    const auto s = c->second.find(state);
    if (s == c->second.end())
        return "(none)";
    const auto t = s->second.find(city);
    if (t == s->second.end())
        return "(none)";
    const auto a = t->second.find(name);
    return a == t->second.end() ? "(none)" : a->second;
}

// Turns the five counts into a vector, which gtest can compare and print as a whole.
std::vector<size_t> Counts(const AirportDirectory& directory) {
    const DirectoryCounts counts = directory.CountDirectory();
    return {counts.regions, counts.countries, counts.states, counts.cities, counts.airports};
}

// Keeps only the texts, in the order shown; caption and icon are checked where they matter.
Lines MessageTexts(const std::vector<RecordedMessage>& messages) {
    Lines texts;
    for (const RecordedMessage& message : messages) {
        texts.push_back(message.text);
    }
    return texts;
}

}  // namespace

// Run from another folder: every file of the import is below the working
// folder it is given, and the process's own folder is left as it was.
TEST(ImportAfd, PutsEverySampleAirportUnderItsPlaceAndCachesIt) {
    SampleImport run;
    TempDir elsewhere;
    testing_support::ScopedCurrentDir inElsewhere(elsewhere.path());
    ImportAfd(run.directory, run.sample.workingFolder(), run.window);
    EXPECT_TRUE(fs::is_empty(elsewhere.path()));

    EXPECT_TRUE(run.presenter.messages.empty());
    EXPECT_EQ(MessageTexts(run.window.messages), Lines{});

    const std::vector<CsvAirport> airports = ReadReferenceAirports();
    // Equal size here together with the lookup of each reference airport below means the import
    // neither lost an airport nor added one.
    ASSERT_EQ(run.directory.airportIndex().size(), airports.size());
    std::set<std::pair<std::string, std::string>> countries;
    for (const CsvAirport& airport : airports) {
        // SCASM strings have no escape, so the disassembler writes a double
        // quote in a name as a single one.
        std::string name = airport.name;
        std::replace(name.begin(), name.end(), '"', '\'');
        // The directory files an airport without a state under "Default", so the expected place
        // must use that name too.
        const std::string state = airport.state.empty() ? "Default" : airport.state;
        AirportEntry found;
        ASSERT_TRUE(run.directory.LookupAirport(airport.icao, found)) << airport.icao;
        EXPECT_EQ(found, (AirportEntry{name, airport.city, state, airport.country, airport.region}))
            << airport.icao;
        // The lookup above goes by ICAO id and this one by place. Both are checked because the
        // directory keeps an index beside the hierarchy, and an error could sit in just one of
        // them.
        EXPECT_EQ(IcaoAt(run.directory, airport.region, airport.country, state, airport.city, name),
                  airport.icao);
        // Pairs the country with its region, as the hierarchy does: a country name found under two
        // regions counts as two.
        countries.emplace(airport.region, airport.country);
    }
    EXPECT_EQ(run.directory.CountDirectory().airports, airports.size());
    EXPECT_EQ(run.window.statusText, "Import completed. " + std::to_string(airports.size()) +
                                         " airports in " + std::to_string(countries.size()) +
                                         " countries");

    // One run of the disassembler per file, in byte order of the names.
    Lines files;
    // A directory iterator gives its entries in no set order, so the names are sorted before the
    // positions are numbered.
    for (const fs::directory_entry& entry : fs::directory_iterator(run.afdFolder())) {
        files.push_back(entry.path().filename().string());
    }
    std::sort(files.begin(), files.end());
    Lines expected;
    for (size_t i = 0; i < files.size(); ++i) {
        expected.push_back("Importing AFD: Processing " + files[i] + " (" + std::to_string(i + 1) +
                           " of " + std::to_string(files.size()) + ")");
    }
    EXPECT_EQ(run.Progress(), expected);
    const Lines& status = run.window.statusTexts;
    EXPECT_EQ(Lines(status.end() - 3, status.end()),
              (Lines{"Loading airlines...", "Saving AFD to cache file...", "Import succeeded."}));

    // Reads the same nationalities file directly to get the expected table. The check that it is
    // not empty matters, since two empty tables would also compare equal.
    std::ifstream nationalities(run.sample.work() / "air_nat.cfg", std::ios::binary);
    NationalityTable table;
    ReadNationalities(nationalities, table);
    EXPECT_FALSE(table.empty());
    EXPECT_EQ(run.directory.nationalities(), table);

    // Neither the disassembler's output nor its temporary copy stays behind.
    EXPECT_FALSE(fs::exists(run.sample.work() / "temp.sca"));
    EXPECT_TRUE(ToolCopiesBelow(run.toolFolder).empty());

    // Loads the cache just written into a fresh directory, to show that the file holds the same
    // hierarchy as the one in memory. The cache has no nationalities, so they are not compared.
    AirportDirectory loaded;
    RecordingSink loadWindow;
    ASSERT_TRUE(LoadCache(loaded, "sccache.txt", loadWindow, run.sample.work()));
    EXPECT_EQ(Counts(loaded), Counts(run.directory));
    EXPECT_TRUE(loaded.regions() == run.directory.regions());
}

// Plants one thing of each kind that the selection must decide on: an upper-case extension, a
// folder named like a BGL file, a second extension after .bgl, and a text file.
TEST(ImportAfd, TakesBglFilesOfAnyCaseInNameOrderAndSkipsFolders) {
    SampleImport run;
    const fs::path folder = run.afdFolder();
    fs::rename(folder / "AFD_Oceania.bgl", folder / "AFD_Oceania.BGL");
    // AFD_M.bgl sorts between AFD_Europe and AFD_North_America and so takes position 5. The good
    // file inside it would show up as an extra progress line if the import went down into folders.
    fs::copy_file(folder / "AFD_Antarctica.bgl", MakeFolder(folder / "AFD_M.bgl") / "AFD_X.bgl");
    fs::copy_file(folder / "AFD_Antarctica.bgl", folder / "AFD_Antarctica.bgl.bak");
    WriteFile(folder / "readme.txt", "not scenery\r\n");

    ImportAfd(run.directory, run.sample.workingFolder(), run.window);

    // The folder counts in the position but not in the number of files, so
    // the files after it read one past their count.
    EXPECT_EQ(run.Progress(), (Lines{
                                  "Importing AFD: Processing AFD_Africa.bgl (1 of 7)",
                                  "Importing AFD: Processing AFD_Antarctica.bgl (2 of 7)",
                                  "Importing AFD: Processing AFD_Asia.bgl (3 of 7)",
                                  "Importing AFD: Processing AFD_Europe.bgl (4 of 7)",
                                  "Importing AFD: Processing AFD_North_America.bgl (6 of 7)",
                                  "Importing AFD: Processing AFD_Oceania.BGL (7 of 7)",
                                  "Importing AFD: Processing AFD_South_America.bgl (8 of 7)",
                              }));
    EXPECT_EQ(run.directory.airportIndex().size(), 4838u);
    // rfind with position 0 can match only at the start, so the sum being 0 means the text begins
    // with this phrase; the number of countries after it is left open.
    EXPECT_EQ(run.window.statusText.rfind("Import completed. 4838 airports in ", 0), 0u)
        << run.window.statusText;
}

// A file the import cannot read, or cannot hand to the tool, would leave its
// airports out of a cache that replaces a complete one: each fails the import,
// names the file, and leaves the old cache. An output left from before, which
// a failing tool cannot remove (it only removes regular files) and which would
// add an airport if it were read, is never read.
TEST(ImportAfd, AFileThatCannotBeReadFailsTheImportAndKeepsTheOldCache) {
    // The start of each full Windows path in the messages below, including the final backslash.
    const std::string first = std::string(kAfdWindowsFolder) + "\\";
    // Each `make` plants one bad file that sorts before the sample's own: '0' comes before the 'A'
    // of AFD_Africa.bgl, and in the last case '\' comes before '_'. The import therefore meets it
    // before any good file.
    const struct {
        const char* what;
        std::function<void(const fs::path& folder)> make;
        std::string message;
    } cases[] = {
        {"not an airport directory file",
         [](const fs::path& folder) {
             WriteFile(folder / "AFD_0.bgl", "not an airport directory file");
         },
         "Velmora's own disassembler could not read " + first +
             "AFD_0.bgl: the file is damaged or cannot be read, or it is in the simulator's own "
             "format, which only the original scdis reads (name it in tools.cfg). Import has "
             "failed, and sccache.txt was not changed."},
        {"a link to nothing",
         [](const fs::path& folder) { fs::create_symlink("nowhere.bgl", folder / "AFD_0.bgl"); },
         first +
             "AFD_0.bgl cannot be read (No such file or directory). Make it readable, or remove "
             "it. Import has failed, and sccache.txt was not changed."},
        {"a named pipe",
         [](const fs::path& folder) { ASSERT_EQ(mkfifo((folder / "AFD_0.bgl").c_str(), 0600), 0); },
         first + "AFD_0.bgl cannot be read (it is not a regular file). Make it readable, or remove "
                 "it. Import has failed, and sccache.txt was not changed."},
        {"a name Windows cannot hold",
         [](const fs::path& folder) { WriteFile(folder / "AFD\\0.bgl", "x"); },
         "The airport file \"AFD\\0.bgl\" in " + std::string(kAfdWindowsFolder) +
             " cannot be passed to the disassembler: its name holds '\\', which Windows names "
             "cannot hold. Rename it. Import has failed, and sccache.txt was not changed."},
    };
    // Tool output with one airport, ZZZZ. The container and the name entry share the number 1,
    // which ties the name to the airport.
    const std::string stale =
        "Container( APT 1 )\r\n    Position( 0 0 )\r\n    ICAO_ID( \"ZZZZ\" )\r\nEndC\r\n"
        "NameList( 1 )\r\n    NameEntry( AIRPORT 1 \"Stale Field\" )\r\nEndNL\r\n";
    {
        // A control: the stale text really does yield ZZZZ when it is read. Without this, the
        // absence of ZZZZ after the import could merely mean that the text was not understood.
        AirportDirectory control;
        std::istringstream in(stale);
        ReadSceneryText(in, control);
        ASSERT_EQ(control.airportIndex().count("ZZZZ"), 1u);
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SampleImport run;
        c.make(run.afdFolder());
        WriteFile(run.Work("sccache.txt"), kOldCache);
        WriteFile(run.Work("stale.sca"), stale);
        // The relative target is resolved in the link's own folder, so opening temp.sca would give
        // the stale text. Being a link and not a regular file, it survives the tool's clean-up.
        fs::create_symlink("stale.sca", run.Work("temp.sca"));

        EXPECT_FALSE(ImportAfd(run.directory, run.sample.workingFolder(), run.window).complete());

        EXPECT_EQ(run.directory.airportIndex().count("ZZZZ"), 0u);
        EXPECT_EQ(MessageTexts(run.window.messages), Lines{c.message});
        EXPECT_EQ(run.window.statusText, "Not Inmported.");
        EXPECT_EQ(ReadFile(run.Work("sccache.txt")), kOldCache);
        EXPECT_TRUE(ToolCopiesBelow(run.toolFolder).empty());
    }
}

// The one file that may add nothing: a good one without airports.
TEST(ImportAfd, AFileWithoutAirportsAddsNothing) {
    SampleImport run;
    AfdFile withoutAirports;
    // One region name and no airport: the file is valid and the tool can read it, but it gives the
    // directory nothing.
    withoutAirports.names = {{AfdLevel::Region, 1, "Nowhere"}};
    WriteFile(run.afdFolder() / "AFD_0.bgl", WriteAfdFile(withoutAirports));

    EXPECT_TRUE(ImportAfd(run.directory, run.sample.workingFolder(), run.window).complete());

    // AFD_0.bgl sorts first, and with the seven sample files the total is 8.
    EXPECT_EQ(run.Progress().front(), "Importing AFD: Processing AFD_0.bgl (1 of 8)");
    EXPECT_EQ(run.directory.airportIndex().size(), 4838u);
    EXPECT_EQ(MessageTexts(run.window.messages), Lines{});
}

// An empty directory is a result only where there was nothing to lose: a
// folder whose files give no airport fails over a cache that holds some.
TEST(ImportAfd, NoAirportReplacesOnlyACacheWithoutAirports) {
    // Five records, one per level, matching the 5 in the first line. A count that did not match
    // would make this a damaged cache and not one that holds airports.
    const std::string withAirports =
        "00000005\r\n 0.60\r\n1Europe\r\n2France\r\n3Default\r\n"
        "4Paris\r\n5LFPG Charles de Gaulle\r\n";
    // `replaced` is also the expected value of complete(): the import succeeds exactly where it
    // may write the empty directory.
    const struct {
        const char* what;
        std::optional<std::string> cache;
        bool replaced;
    } cases[] = {
        {"no cache", std::nullopt, true},
        {"a cache without airports", kOldCache, true},
        {"a cache of airports", withAirports, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SampleImport run;
        // Takes away the sample's files so that the one written below is the only input, hence "1
        // BGL file" in the message.
        for (const fs::directory_entry& entry : fs::directory_iterator(run.afdFolder())) {
            fs::remove(entry.path());
        }
        AfdFile withoutAirports;
        withoutAirports.names = {{AfdLevel::Region, 1, "Nowhere"}};
        WriteFile(run.afdFolder() / "AFD_0.bgl", WriteAfdFile(withoutAirports));
        if (c.cache) {
            WriteFile(run.Work("sccache.txt"), *c.cache);
        }

        EXPECT_EQ(ImportAfd(run.directory, run.sample.workingFolder(), run.window).complete(),
                  c.replaced);

        // In the second case the cache reads the same before and after, so there complete() and
        // the absence of messages carry the test.
        EXPECT_EQ(ReadFile(run.Work("sccache.txt")), c.replaced ? kOldCache : withAirports);
        EXPECT_EQ(MessageTexts(run.window.messages),
                  c.replaced ? Lines{}
                             : Lines{"No airport was found in " + std::string(kAfdWindowsFolder) +
                                     " (1 BGL file), and sccache.txt holds the airports of an "
                                     "earlier import, which an empty directory does not replace. "
                                     "Check that folder's files, or remove sccache.txt to keep an "
                                     "empty directory. Import has failed, and sccache.txt was not "
                                     "changed."});
    }
}

// Whether the tool cannot be extracted or cannot be started, the import must stop at the first
// file. The technical reason is shown without an owner, and the import's window gets one plain
// error.
TEST(ImportAfd, DisassemblerThatCannotStartEndsTheImportAndKeepsTheOldCache) {
    const std::string firstFile = std::string(kAfdWindowsFolder) + "\\AFD_Africa.bgl";
    struct Case {
        const char* what;
        // Prepares the failure; the guard keeps it in place during the import.
        std::function<std::optional<ScopedEnv>(SampleImport&)> prepare;
        // Checks the messages shown without an owner window.
        std::function<void(const Lines&, const SampleImport&)> checkOwnerless;
    };
    const Case cases[] = {
        {"the temporary folder is a regular file, so the tool is not extracted",
         [](SampleImport& run) {
             // With TMPDIR naming a regular file, there is no folder to write the tool to.
             const fs::path file = run.temporary / "not a folder";
             WriteFile(file, "");
             // Builds the guard directly inside the optional, so no temporary guard comes to its
             // end and undoes the setting before the import runs.
             return std::optional<ScopedEnv>(std::in_place, "TMPDIR", file.string());
         },
         [&](const Lines& shown, const SampleImport&) {
             EXPECT_EQ(shown,
                       (Lines{"GetTempPath failed during extraction of (138) - 0x14",
                              "CreateProcess ( \"" + firstFile + "\" temp.sca) failed: 0x2"}));
         }},
        // One environment string longer than the kernel hands to a new program
        // (128 KiB) makes the start fail after the tool was written out, also
        // for root, who may run any file.
        {"the extracted tool cannot be started",
         [](SampleImport&) {
             // 200000 characters exceed the limit of 131072 bytes (128 KiB) for one string.
             return std::optional<ScopedEnv>(std::in_place, "VELMORA_OVERSIZED",
                                             std::string(200000, 'x'));
         },
         [&](const Lines& shown, const SampleImport& run) {
             // The ASSERT leaves this lambda when the count is wrong, which keeps shown[0] below
             // from reading an empty list.
             ASSERT_EQ(shown.size(), 1u);
             // The tool's name is made unique; its folder holds a blank.
             const std::string start =
                 "CreateProcess (\"" + run.toolFolder.string() + "/velmora-run-";
             // Only the part between `start` and `end` changes from run to run, so the message is
             // checked from both sides.
             const std::string end = ".exe\" \"" + firstFile + "\" temp.sca) failed: 0x7";
             EXPECT_TRUE(shown[0].starts_with(start) && shown[0].ends_with(end)) << shown[0];
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SampleImport run;
        WriteFile(run.Work("sccache.txt"), kOldCache);
        // Declared after `run`, so it is destroyed first: in the first case its TMPDIR is undone
        // before the one that SampleImport set.
        const std::optional<ScopedEnv> failure = c.prepare(run);

        ImportAfd(run.directory, run.sample.workingFolder(), run.window);

        c.checkOwnerless(MessageTexts(run.presenter.messages), run);
        ASSERT_EQ(run.window.messages.size(), 1u);
        EXPECT_EQ(run.window.messages[0].text, kToolMissing);
        EXPECT_EQ(run.window.messages[0].caption, "Velmora");
        EXPECT_EQ(run.window.messages[0].icon, MessageIcon::Error);

        EXPECT_EQ(run.window.statusText, "Not Inmported.");
        // One line only: the import does not try the remaining six files once the tool has failed.
        EXPECT_EQ(run.Progress(), Lines{"Importing AFD: Processing AFD_Africa.bgl (1 of 7)"});
        EXPECT_EQ(run.directory.CountDirectory().airports, 0u);
        EXPECT_EQ(ReadFile(run.Work("sccache.txt")), kOldCache);
        EXPECT_TRUE(ToolCopiesBelow(run.toolFolder).empty());
    }
}

// The nationalities are needed after the airports are in. Without their file the directory stays
// filled, but the import reports failure and does not write the cache.
TEST(ImportAfd, MissingNationalitiesKeepTheAirportsButNotTheResult) {
    SampleImport run;
    fs::remove(run.Work("air_nat.cfg"));
    WriteFile(run.Work("sccache.txt"), kOldCache);

    ImportAfd(run.directory, run.sample.workingFolder(), run.window);

    EXPECT_EQ(MessageTexts(run.window.messages), Lines{"air_nat.cfg is missing"});
    EXPECT_EQ(run.window.statusText, "Not Inmported.");
    EXPECT_EQ(run.directory.CountDirectory().airports, 4838u);
    EXPECT_EQ(ReadFile(run.Work("sccache.txt")), kOldCache);
    EXPECT_TRUE(ToolCopiesBelow(run.toolFolder).empty());
}

TEST(ImportAfd, CacheThatCannotBeWrittenFailsTheImportAfterTheDirectoryIsComplete) {
    SampleImport run;
    // A folder in the place of the cache file makes the save fail, also for a user whom file
    // permissions would not stop.
    MakeFolder(run.Work("sccache.txt"));

    EXPECT_FALSE(ImportAfd(run.directory, run.sample.workingFolder(), run.window).complete());

    EXPECT_EQ(MessageTexts(run.window.messages), Lines{"Import failed."});
    // The completion text is set before the save and is not taken back when the save fails, so it
    // stands beside the "Import failed." message.
    EXPECT_EQ(run.window.statusText, CompletedText(run.directory.CountDirectory()));
    EXPECT_EQ(run.window.statusText.rfind("Import completed. 4838 airports in ", 0), 0u)
        << run.window.statusText;
    // The save was begun but "Import succeeded." never followed.
    EXPECT_EQ(run.window.statusTexts.back(), "Saving AFD to cache file...");
    EXPECT_TRUE(fs::is_directory(run.Work("sccache.txt")));
    EXPECT_TRUE(ToolCopiesBelow(run.toolFolder).empty());
}

// Runs the real make-sample-sim and checks what it leaves on disk with the
// program's own readers and small independent parsers, not with the
// generator's code.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "aircraft/aircraft_import.h"
#include "aircraft/category_rules.h"
#include "airports/airport_directory.h"
#include "airports/nationalities.h"
#include "airports/scenery_text.h"
#include "core/text.h"
#include "simulator/host_path.h"
#include "simulator/simulator_root.h"
#include "simulator/wine_installation.h"
#include "tests/support/programs.h"
#include "tests/support/test_support.h"
#include "tools/formats/afd_file.h"
#include "tools/formats/traffic_compiler.h"

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::ScopedEnv;
using testing_support::TempDir;
using testing_support::TextLines;

namespace {

// Passed to the generator by the fixture and expected back in the traffic test, so both sides
// follow from this one number. The fixture's runs stay small; the full default is made only by the
// test of repeated bytes.
constexpr int kSmallPlans = 300;

struct RunResult {
    // Anything but 0 will do here: SetUp accepts only 0, so a result that was not filled in counts
    // as a failed run.
    int exitCode = -1;
    std::string output;  // standard output and error together
};

// Started in the current folder: every path the tests hand over is absolute.
RunResult RunGenerator(const std::vector<std::string>& arguments) {
    const testing_support::ProgramRun run =
        testing_support::RunProgram("make-sample-sim", arguments, fs::current_path(), std::nullopt);
    // The error text follows the whole of standard output, so the order of lines in `output` is
    // not the order in which the two streams were written.
    return {run.exitCode, run.out + run.err};
}

// Changes A to Z only and leaves other bytes alone, whatever the locale, so UTF-8 names keep their
// accented letters as they are.
std::string Lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

// The entry of `folder` named `name` in any letter case, or an empty path.
fs::path FindIgnoringCase(const fs::path& folder, const std::string& name) {
    // With the error code, a folder that cannot be opened, or a path that is a plain file, gives
    // an iterator equal to the end. The result is then an empty path rather than an exception,
    // which callers can test with empty().
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (Lower(entry.path().filename().string()) == Lower(name)) {
            return entry.path();
        }
    }
    return {};
}

// Empty fields are kept, so positions stay true: "a,,b" gives three parts, "a," gives two, and an
// empty text gives one empty part. Quotes mean nothing here; ReadCsv is the one that honours them.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + 1) {
        parts.push_back(text.substr(start, at - start));
    }
    parts.push_back(text.substr(start));
    return parts;
}

// Rows of a CSV file with standard quoting, header included.
std::vector<std::vector<std::string>> ReadCsv(const fs::path& path) {
    const std::string text = ReadFile(path);
    // rows.back() is the row being filled at every step, which is why one empty row exists before
    // the first character is read.
    std::vector<std::vector<std::string>> rows(1);
    std::string field;
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // A doubled quote inside a quoted field is one quote of its text, and the extra ++i
            // steps over the second. `"the ""Old"" field"` is read as `the "Old" field`. This has
            // to be tested before the single quote, which would end the quoting.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                // Commas and line ends between quotes land here and become part of the field.
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            rows.back().push_back(field);
            field.clear();
        } else if (c == '\n') {
            rows.back().push_back(field);
            field.clear();
            // The next row is opened as soon as a line ends, so a file ending in a line feed
            // leaves one empty row behind, which is dropped after the loop.
            rows.emplace_back();
        } else if (c != '\r') {
            // A carriage return outside quotes is skipped, so CR LF and LF files give the same
            // rows.
            field += c;
        }
    }
    // A last line without a line feed is still open here and needs its final field added. The row
    // is tested as well as the field, because a line ending in a comma, such as "a,", leaves an
    // empty field that counts.
    if (!field.empty() || !rows.back().empty()) {
        rows.back().push_back(field);
    } else {
        rows.pop_back();
    }
    return rows;
}

// One aircraft.cfg read by the aircraft import's own reader.
AircraftModel ReadConfig(const fs::path& path, const std::string& folderName) {
    std::istringstream in(ReadFile(path));
    AircraftModel model;
    std::string error;
    // EXPECT rather than ASSERT, since the fatal form needs a function returning void. After a
    // failure the test goes on with whatever the reader left in `model`.
    EXPECT_TRUE(ReadAircraftConfig(in, "C:\\FS2002\\AIRCRAFT\\" + folderName, model, error))
        << error;
    return model;
}

// The [fltsim.N] sections of an aircraft.cfg, each as a file of its own, so
// that sections which repeat a title, or have none, can be counted.
std::vector<std::string> PaintSections(const std::string& text) {
    // Every line that begins with "[" closes the section before it, and only a [fltsim. heading
    // opens a new one. Lines of other sections and those before the first heading are dropped; the
    // heading stays with its section, so each piece can be given to the aircraft reader by itself.
    std::vector<std::string> sections;
    bool inSection = false;
    for (const std::string& line : TextLines(text)) {
        // Taking substr(0, 1) instead of the first character keeps this valid for blank lines,
        // where it yields an empty text.
        if (TrimAsciiWhitespace(line).substr(0, 1) == "[") {
            inSection = Lower(std::string(TrimAsciiWhitespace(line))).rfind("[fltsim.", 0) == 0;
            if (inSection) {
                sections.emplace_back();
            }
        }
        if (inSection) {
            sections.back() += line + "\n";
        }
    }
    return sections;
}

// The sample's figures as its report prints them.
struct ReportedCounts {
    // The figures start at -1, which no count from disk can equal, so a line missing from the
    // report or worded differently fails the comparison instead of passing as zero.
    int models = -1;
    int variations = -1;
    int distinctTitles = -1;
    std::map<std::string, int> regionAirports;
    std::map<std::string, std::string> regionFiles;
    int plans = -1;
    int legs = -1;
};

// Tries each line of the output against three patterns and ignores those that match none. The
// numbers are taken out at once, because `match` points into the current line.
ReportedCounts ParseReport(const std::string& output) {
    ReportedCounts counts;
    std::smatch match;
    const std::regex aircraft(R"(Aircraft: (\d+) models, (\d+) variations \((\d+) distinct)");
    // Anchored at both ends and to the two leading spaces, so only a whole line of this form
    // counts. "  Europe: 12 (AFD_X.bgl)" would give the region "Europe", 12 airports and the file
    // "AFD_X.bgl".
    const std::regex region(R"(^  (.+): (\d+) \((AFD_\S+\.bgl)\)$)");
    const std::regex traffic(R"(Traffic: (\d+) plans, (\d+) legs)");
    for (const std::string& line : TextLines(output)) {
        if (std::regex_search(line, match, aircraft)) {
            counts.models = std::stoi(match[1]);
            counts.variations = std::stoi(match[2]);
            counts.distinctTitles = std::stoi(match[3]);
        } else if (std::regex_search(line, match, region)) {
            counts.regionAirports[match[1]] = std::stoi(match[2]);
            counts.regionFiles[match[1]] = match[3];
        } else if (std::regex_search(line, match, traffic)) {
            counts.plans = std::stoi(match[1]);
            counts.legs = std::stoi(match[2]);
        }
    }
    return counts;
}

// Joins all five fields so that one comparison covers the whole entry and a failure prints both
// places in full.
std::string Describe(const AirportEntry& entry) {
    return entry.region + " / " + entry.country + " / " + entry.state + " / " + entry.city + " / " +
           entry.name;
}

// Bare line feeds made CR LF.
std::string WithCrLf(const std::string& text) {
    // Line feeds that already follow a carriage return are left alone, so the result is the same
    // whichever line ends the source tree was checked out with: "a\nb\r\n" becomes "a\r\nb\r\n".
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) {
            out += '\r';
        }
        out += text[i];
    }
    return out;
}

fs::path SourcePath(const std::string& relative) {
    return fs::path(VELMORA_SOURCE_DIR) / relative;
}

// One sample, made once for all tests of a program run.
class SampleInstallation : public ::testing::Test {
  protected:
    // Runs once before the first test of the suite, so the folder and the run's result must be
    // static. The tests share this one sample and only read it; a test that changed it would
    // affect those after it.
    static void SetUpTestSuite() {
        folder_ = std::make_unique<TempDir>();
        run_ = RunGenerator(
            {(folder_->path() / "sample").string(), "--plans", std::to_string(kSmallPlans)});
    }
    // Removes the sample when the suite ends rather than leaving it to the destruction of static
    // objects at program exit.
    static void TearDownTestSuite() { folder_.reset(); }

    // A fatal failure in SetUp keeps the test's body from running, so after a failed generator run
    // each test reports the generator's output instead of a trail of missing files.
    void SetUp() override { ASSERT_EQ(run_.exitCode, 0) << run_.output; }

    static fs::path Sample() { return folder_->path() / "sample"; }
    static fs::path Prefix() { return Sample() / "prefix"; }
    static fs::path Root() { return Prefix() / "drive_c" / "FS2002"; }
    // A folder below the simulator root, found as Windows would find it.
    static fs::path Resolve(const std::string& belowRoot) {
        // `belowRoot` starts with a backslash and may be in upper case although the folders on
        // disk are in mixed case; matching the two is left to the program's own path lookup.
        return ResolveHostPath(Prefix(), std::string("C:\\FS2002") + belowRoot);
    }
    static const std::string& Output() { return run_.output; }

    static TrafficTextFiles DecompiledTraffic() {
        TrafficTextFiles text;
        std::string error;
        EXPECT_TRUE(DecompileTrafficFile(ReadFile(Resolve("\\SCENEDB\\ATC\\SCENERY\\TRAFFIC.BGL")),
                                         text, error))
            << error;
        return text;
    }

    // Folder name -> its aircraft.cfg, for every aircraft folder that has one.
    static std::map<std::string, AircraftModel> AircraftConfigs() {
        std::map<std::string, AircraftModel> configs;
        // Keys are the folder names as they are on disk. Folders without the file are passed over
        // here; the test of the report is the one that counts them.
        for (const auto& entry : fs::directory_iterator(Resolve("\\AIRCRAFT"))) {
            if (entry.is_directory()) {
                const fs::path file = FindIgnoringCase(entry.path(), "aircraft.cfg");
                if (!file.empty()) {
                    const std::string name = entry.path().filename().string();
                    configs[name] = ReadConfig(file, name);
                }
            }
        }
        return configs;
    }

    static CategoryTable Categories() {
        CategoryTable categories;
        // Reads the copy in the sample's work folder, not the one in resources, so the tests
        // classify with the rules a user of the sample would have.
        std::istringstream in(ReadFile(Sample() / "work" / "air_class.cfg"));
        ReadCategoryRules(in, categories);
        return categories;
    }

  private:
    static inline std::unique_ptr<TempDir> folder_;
    static inline RunResult run_;
};

TEST_F(SampleInstallation, IsAWinePrefixThatNamesTheSimulatorRoot) {
    // Compared as a whole, so the numbers in the key's heading and in its #time line must be
    // constants too. Backslashes are doubled twice, once by C++ and once by the registry format:
    // the file itself holds "C:\\FS2002" for the folder C:\FS2002.
    EXPECT_EQ(ReadFile(Prefix() / "system.reg"),
              "WINE REGISTRY Version 2\n"
              ";; All keys relative to \\\\Machine\n"
              "\n"
              "#arch=win32\n"
              "\n"
              "[Software\\\\Microsoft\\\\Microsoft Games\\\\Flight Simulator\\\\8.0] 1704067200\n"
              "#time=1da3c457689c000\n"
              "\"EXE Path\"=\"C:\\\\FS2002\"\n");
    EXPECT_EQ(ReadFile(Prefix() / "user.reg"),
              "WINE REGISTRY Version 2\n"
              ";; All keys relative to \\\\User\\\\S-1-5-21-0-0-0-1000\n\n#arch=win32\n");
    EXPECT_EQ(ReadFile(Prefix() / "userdef.reg"),
              "WINE REGISTRY Version 2\n;; All keys relative to \\\\User\\\\.Default\n\n"
              "#arch=win32\n");
    // The drives wineboot makes, so that Wine runs the original tools in the
    // work folder; and the 32-bit arch, which keeps 64-bit tools out.
    for (const auto& [name, target] : {std::pair{"c:", "../drive_c"}, {"z:", "/"}}) {
        const fs::path drive = Prefix() / "dosdevices" / name;
        ASSERT_TRUE(fs::is_symlink(fs::symlink_status(drive))) << name;
        // Compares the link's own text, not where it leads. The target of c: has to stay relative,
        // so the prefix still works after the sample is moved.
        EXPECT_EQ(fs::read_symlink(drive), fs::path(target)) << name;
    }
    char drive = 0;
    // The work folder lies beside the prefix, not inside drive_c, so c: cannot reach it and the
    // answer has to be z:, which links to the host's root.
    EXPECT_EQ(FindWineReach(Prefix(), Sample() / "work", drive), WineReach::Reached);
    EXPECT_EQ(drive, 'z');
    EXPECT_EQ(ReadPrefixArch(Prefix()), PrefixArch::Win32);

    // The program's own lookup finds the root, and every path it forms below
    // the root in upper case reaches the sample's mixed-case folders.
    ScopedEnv prefix("WINEPREFIX", Prefix().string());
    std::string root;
    std::string message;
    EXPECT_TRUE(GetSimulatorRoot(root, message)) << message;
    EXPECT_EQ(root, "C:\\FS2002");
    EXPECT_TRUE(fs::is_directory(Resolve("\\AIRCRAFT")));
    EXPECT_TRUE(fs::is_regular_file(Resolve("\\AIRCRAFT\\airlines.cfg")));
    EXPECT_TRUE(fs::is_directory(Resolve("\\SCENEDB\\AFDFILES\\SCENERY")));
    EXPECT_TRUE(fs::is_regular_file(Resolve("\\SCENEDB\\ATC\\SCENERY\\TRAFFIC.BGL")));
    EXPECT_TRUE(fs::is_directory(Resolve("\\SCENEDB\\ATC")));
}

TEST_F(SampleInstallation, ReportsTheAircraftThatAreOnDisk) {
    const ReportedCounts reported = ParseReport(Output());
    int models = 0;
    int variations = 0;
    int distinctTitles = 0;
    int foldersWithout = 0;
    int untitled = 0;
    bool upperCaseFile = false;
    for (const auto& entry : fs::directory_iterator(Resolve("\\AIRCRAFT"))) {
        if (!entry.is_directory()) {
            continue;
        }
        const fs::path file = FindIgnoringCase(entry.path(), "aircraft.cfg");
        if (file.empty()) {
            ++foldersWithout;
            continue;
        }
        upperCaseFile = upperCaseFile || file.filename() == "AIRCRAFT.CFG";
        ++models;
        // Each section is read alone so that repeated titles are counted separately. A file with
        // the titles A, A, B and one section without a title adds 3 to `variations` and 1 to
        // `untitled`, while the reading of the whole file below adds 2 to `distinctTitles`.
        for (const std::string& section : PaintSections(ReadFile(file))) {
            std::istringstream in(section);
            AircraftModel model;
            std::string error;
            ASSERT_TRUE(ReadAircraftConfig(in, "C:\\FS2002\\AIRCRAFT\\section", model, error));
            if (model.variations.empty()) {
                ++untitled;
            } else {
                ++variations;
            }
        }
        // `variations` is keyed by title, so reading the complete file merges the sections that
        // share one.
        distinctTitles +=
            static_cast<int>(ReadConfig(file, entry.path().filename().string()).variations.size());
    }
    EXPECT_EQ(reported.models, models);
    EXPECT_EQ(reported.variations, variations);
    EXPECT_EQ(reported.distinctTitles, distinctTitles);
    // The pitfalls of a real folder are there: a section without a title,
    // two sections of one title, a folder without aircraft.cfg, one in capitals.
    EXPECT_LT(distinctTitles, variations);
    EXPECT_GE(untitled, 1);
    EXPECT_GE(foldersWithout, 1);
    EXPECT_TRUE(upperCaseFile);
    // Lower bounds only: the exact figures are already held to the report above, and these keep a
    // nearly empty sample from passing.
    EXPECT_GE(models, 35);
    EXPECT_GE(variations, 250);

    const std::string airlines = ReadFile(Resolve("\\AIRCRAFT\\airlines.cfg"));
    EXPECT_FALSE(airlines.empty());
    for (const std::string& line : TextLines(airlines)) {
        EXPECT_FALSE(line.empty());
    }
}

TEST_F(SampleInstallation, PlacesEveryAirportOfTheDataInItsRegionFile) {
    const ReportedCounts reported = ParseReport(Output());
    const fs::path folder = Resolve("\\SCENEDB\\AFDFILES\\SCENERY");
    AirportDirectory directory;
    std::map<std::string, int> onDisk;
    for (const auto& entry : fs::directory_iterator(folder)) {
        AfdFile file;
        std::string error;
        ASSERT_TRUE(ReadAfdFile(ReadFile(entry.path()), file, error))
            << entry.path() << ": " << error;
        // Fatal checks, since the lines below take the first name as the region of the whole file.
        ASSERT_FALSE(file.names.empty());
        ASSERT_EQ(file.names.front().level, AfdLevel::Region);
        const std::string& region = file.names.front().name;
        // Set, not added to: if a region were spread over two files, the later count would replace
        // the earlier one and the total below would fall short of the data.
        onDisk[region] = static_cast<int>(file.airports.size());
        // A region missing from the report is compared as an empty name, which gives a readable
        // failure where at() alone would throw.
        EXPECT_EQ(reported.regionFiles.count(region) ? reported.regionFiles.at(region) : "",
                  entry.path().filename().string());
        // Read back the way the program reads the disassembler's text.
        std::istringstream text(WriteSceneryText(file));
        // One directory gathers the text of every region file, so the lookups below search all
        // regions together, as the program does.
        ReadSceneryText(text, directory);
    }
    EXPECT_EQ(reported.regionAirports, onDisk);

    // Every airport of the data sits under its own region, country, state and
    // city; an empty state is the directory's "Default".
    const std::vector<std::vector<std::string>> rows = ReadCsv(SourcePath("data/airports.csv"));
    // The code below picks columns by position, so a changed column order has to stop the test
    // here rather than show up as hundreds of wrong airports.
    ASSERT_EQ(rows[0],
              (std::vector<std::string>{"icao", "name", "city", "state", "country", "region",
                                        "latitude", "longitude", "elevation_ft", "size"}));
    int total = 0;
    for (const auto& [region, count] : onDisk) {
        total += count;
    }
    // Together with the lookup of each row below, this rules out airports that are not in the data
    // and airports placed in more than one file. The 1 taken off is the header row.
    EXPECT_EQ(total, static_cast<int>(rows.size()) - 1);
    for (size_t r = 1; r < rows.size(); ++r) {
        const std::vector<std::string>& row = rows[r];
        AirportEntry entry;
        ASSERT_TRUE(directory.LookupAirport(row[0], entry)) << row[0];
        // SCASM strings cannot hold a double quote; the disassembler writes a single one.
        std::string name = row[1];
        std::replace(name.begin(), name.end(), '"', '\'');
        EXPECT_EQ(Describe(entry),
                  Describe({name, row[2], row[3].empty() ? "Default" : row[3], row[4], row[5]}))
            << row[0];
    }
}

TEST_F(SampleInstallation, ReportsTheTrafficInTheTrafficFile) {
    const ReportedCounts reported = ParseReport(Output());
    const TrafficTextFiles text = DecompiledTraffic();

    std::map<std::string, std::string> titleOfKey;
    for (const std::string& line : TextLines(text.aircraft)) {
        const std::vector<std::string> fields = Split(line, ',');
        ASSERT_GE(fields.size(), 3u) << line;
        // Takes what lies between the first and the last quote, so a comma within a title does no
        // harm. In `K,9,"Ab"` the quotes are at 4 and 7, which gives 2 characters from position 5.
        // Only the keys are used below.
        titleOfKey[fields[0]] =
            line.substr(line.find('"') + 1, line.rfind('"') - line.find('"') - 1);
    }
    std::set<std::string> knownAirports;
    for (const std::string& line : TextLines(text.airports)) {
        knownAirports.insert(Split(line, ',')[0]);
    }
    std::set<std::string> dataAirports;
    const std::vector<std::vector<std::string>> rows = ReadCsv(SourcePath("data/airports.csv"));
    for (size_t r = 1; r < rows.size(); ++r) {
        dataAirports.insert(rows[r][0]);
    }

    int plans = 0;
    int legs = 0;
    std::set<std::string> tails;
    std::set<std::string> periods;
    for (const std::string& line : TextLines(text.flightPlans)) {
        const std::vector<std::string> fields = Split(line, ',');
        // A plan line has five leading fields and then six for each leg, so 17 fields make two
        // legs. Counted from 0, leg n has its departure at 5 + 6n, its arrival at 6 + 6n and its
        // destination at 10 + 6n.
        ASSERT_EQ((fields.size() - 5) % 6, 0u) << line;
        const size_t legCount = (fields.size() - 5) / 6;
        ++plans;
        legs += static_cast<int>(legCount);
        EXPECT_GE(legCount, 2u) << line;
        EXPECT_LE(legCount, 6u) << line;
        EXPECT_TRUE(titleOfKey.count(fields[0])) << line;
        // insert() reports false for a value already in the set, so a tail may occur only once in
        // the whole file, not just once per aircraft.
        EXPECT_TRUE(tails.insert(fields[1]).second) << "tail used twice: " << line;
        // Folds the other hourly periods into one name, so the comparison after the loop can ask
        // for all three kinds without depending on which hours were drawn.
        periods.insert(fields[3] == "WEEK" || fields[3] == "24Hr" ? fields[3] : "nHR");

        // The legs follow each other once around the period: each departs
        // after the one before arrived, and the first after the last arrived.
        const int period = fields[3] == "WEEK" ? 7 * 1440 : std::stoi(fields[3]) * 60;
        // Minutes since the start of the period. A leading "@" is dropped and a day before a slash
        // is optional, with 0 assumed: "@2/10:30:00" gives 2 * 1440 + 10 * 60 + 30 = 3510. Seconds
        // are left out.
        auto minutes = [](std::string time) {
            if (!time.empty() && time[0] == '@') {
                time.erase(0, 1);
            }
            int day = 0;
            if (const size_t slash = time.find('/'); slash != std::string::npos) {
                day = std::stoi(time.substr(0, slash));
                time.erase(0, slash + 1);
            }
            return day * 1440 + std::stoi(time.substr(0, 2)) * 60 + std::stoi(time.substr(3, 2));
        };
        std::vector<int> times;
        for (size_t leg = 0; leg < legCount; ++leg) {
            times.push_back(minutes(fields[5 + leg * 6]));
            times.push_back(minutes(fields[6 + leg * 6]));
            const std::string& destination = fields[10 + leg * 6];
            EXPECT_TRUE(knownAirports.count(destination) && dataAirports.count(destination))
                << line;
            // A leg never ends where it starts; the last one ends at home,
            // where the first one starts.
            const std::string& from = fields[10 + ((leg + legCount - 1) % legCount) * 6];
            EXPECT_NE(from, destination) << line;
        }
        // Departures and arrivals alternate in `times`, and each step is the wait until the next,
        // wrapped at the period. For 600, 720, 900 and 60 in a day of 1440 the steps are 120, 180,
        // 600 and 540, which add up to 1440. A departure at 700 instead of 900, before the arrival
        // at 720, would make them add up to 2880.
        int around = 0;
        for (size_t i = 0; i < times.size(); ++i) {
            const int step = (times[(i + 1) % times.size()] - times[i] + period) % period;
            // A step of 0 would not show in the sum, so it is refused by itself: no leg may take
            // no time, and none may depart in the minute the one before arrived.
            EXPECT_GT(step, 0) << line;
            around += step;
        }
        EXPECT_EQ(around, period) << line;
    }
    // Ties three numbers together: the plans asked for, those the report claims and those read
    // back from the file.
    EXPECT_EQ(reported.plans, kSmallPlans);
    EXPECT_EQ(reported.plans, plans);
    EXPECT_EQ(reported.legs, legs);
    EXPECT_EQ(periods, (std::set<std::string>{"24Hr", "WEEK", "nHR"}));
}

TEST_F(SampleInstallation, TrafficTextCompilesBackToTheSameFileAndText) {
    const std::string original = ReadFile(Resolve("\\SCENEDB\\ATC\\SCENERY\\TRAFFIC.BGL"));
    const TrafficTextFiles text = DecompiledTraffic();
    std::string compiled;
    std::vector<std::string> errors;
    // Fatal, because without compiled bytes there is nothing to compare. The comparisons after it
    // are not, so when the bytes differ the texts still show which of the three parts changed.
    ASSERT_TRUE(CompileTrafficText(text, compiled, errors)) << ::testing::PrintToString(errors);
    EXPECT_EQ(compiled, original);
    TrafficTextFiles again;
    std::string error;
    ASSERT_TRUE(DecompileTrafficFile(compiled, again, error)) << error;
    EXPECT_EQ(again.aircraft, text.aircraft);
    EXPECT_EQ(again.flightPlans, text.flightPlans);
    EXPECT_EQ(again.airports, text.airports);
}

TEST_F(SampleInstallation, EveryAircraftAndTrafficTitleHasItsCategory) {
    const CategoryTable categories = Categories();
    // The work folder holds the rule files the user starts from.
    EXPECT_EQ(ReadFile(Sample() / "work" / "air_class.cfg"),
              WithCrLf(ReadFile(SourcePath("resources/air_class.cfg"))));
    EXPECT_EQ(ReadFile(Sample() / "work" / "air_nat.cfg"),
              WithCrLf(ReadFile(SourcePath("resources/air_nat.cfg"))));

    const std::map<std::string, std::string> defaultStems = {
        {"Boeing 747-400", "Heavy Jet"},
        {"Boeing 777-300", "Heavy Jet"},
        {"Boeing 737-400", "Narrow-body Jet"},
        {"Airbus A321", "Narrow-body Jet"},
        {"Bombardier CRJ700", "Regional Jet"},
        {"de Havilland Dash 8-100", "Turboprop"},
        {"Beech King Air 350", "Turboprop"},
        {"Cessna Caravan 208B", "Turboprop"},
        {"Learjet 45", "Business Jet"},
        {"Cessna Skyhawk 172SP", "General Aviation"},
        {"Cessna Skylane 182S", "General Aviation"},
        {"Beech Baron 58", "General Aviation"},
        {"Mooney Bravo", "General Aviation"},
    };
    std::set<std::string> stemsSeen;
    for (const std::string& line : TextLines(DecompiledTraffic().aircraft)) {
        const std::string title =
            line.substr(line.find('"') + 1, line.rfind('"') - line.find('"') - 1);
        // The stem is the title up to " Paint", so "Mooney Bravo Paint2" is looked up as "Mooney
        // Bravo". A title without that word is used whole.
        const std::string stem = title.substr(0, title.find(" Paint"));
        ASSERT_TRUE(defaultStems.count(stem)) << title;
        stemsSeen.insert(stem);
        EXPECT_EQ(FindTrafficCategory(categories, title), defaultStems.at(stem)) << title;
    }
    // Each stem seen was found in the table, so equal sizes mean that every aircraft of the table
    // occurs in the traffic.
    EXPECT_EQ(stemsSeen.size(), defaultStems.size());

    // Each installed aircraft has a category, and its titles are claimed by
    // that same category, so traffic made from them classifies alike.
    std::set<std::string> categoriesUsed;
    for (const auto& [folder, config] : AircraftConfigs()) {
        // The category is found in two independent ways, from the aircraft's type and model here
        // and from the title alone below, and both must give the same answer.
        const std::string category = ClassifyAircraft(categories, config.atcType, config.atcModel);
        EXPECT_NE(category, "Unknown")
            << folder << ": " << config.atcType << " " << config.atcModel;
        categoriesUsed.insert(category);
        for (const auto& [title, entry] : config.variations) {
            EXPECT_EQ(FindTrafficCategory(categories, title), category) << folder << ": " << title;
        }
    }
    std::set<std::string> allCategories;
    for (const auto& [name, category] : categories) {
        allCategories.insert(name);
    }
    // Holds in both directions: each category of the rules has at least one installed aircraft,
    // and no aircraft falls into a category the rules do not name.
    EXPECT_EQ(categoriesUsed, allCategories);
}

TEST_F(SampleInstallation, NationalitiesUseTheDataSpellingOfCountriesAndCallsigns) {
    NationalityTable table;
    std::istringstream in(ReadFile(Sample() / "work" / "air_nat.cfg"));
    ReadNationalities(in, table);

    std::set<std::string> airportCountries;
    const std::vector<std::vector<std::string>> airports = ReadCsv(SourcePath("data/airports.csv"));
    for (size_t r = 1; r < airports.size(); ++r) {
        airportCountries.insert(airports[r][4]);
    }
    // country -> callsigns, trimmed as an aircraft.cfg value is.
    std::map<std::string, std::set<std::string>> callsigns;
    std::map<std::string, std::string> countryOfCallsign;
    const std::vector<std::vector<std::string>> airlines = ReadCsv(SourcePath("data/airlines.csv"));
    ASSERT_EQ(airlines[0], (std::vector<std::string>{"icao", "name", "callsign", "country"}));
    for (size_t r = 1; r < airlines.size(); ++r) {
        const std::string callsign(TrimAsciiWhitespace(airlines[r][2]));
        callsigns[airlines[r][3]].insert(callsign);
        // emplace keeps the first country when airlines of several countries share a callsign.
        // That is enough, since this map is only asked whether a callsign exists; `callsigns`
        // answers for a particular country.
        countryOfCallsign.emplace(callsign, airlines[r][3]);
    }

    ASSERT_TRUE(table.count("GLOBAL"));
    EXPECT_GE(table.at("GLOBAL").size(), 20u);
    for (const auto& [country, names] : table) {
        for (const std::string& name : names) {
            EXPECT_TRUE(countryOfCallsign.count(name)) << country << ": " << name;
            // GLOBAL is a list of its own and not a country, so its names need only be known
            // callsigns, while the names under a country must belong to airlines of that country.
            if (country != "GLOBAL") {
                // The brackets add an empty set for a country without airlines. The loop over
                // `callsigns` below then meets that country too, but it came from the table and so
                // passes.
                EXPECT_TRUE(callsigns[country].count(name)) << country << ": " << name;
            }
        }
        if (country != "GLOBAL") {
            EXPECT_TRUE(airportCountries.count(country)) << country;
        }
    }
    for (const auto& [country, names] : callsigns) {
        EXPECT_TRUE(table.count(country)) << country << " has airlines but no entry";
    }

    // Every livery's airline is listed under its own country, so the
    // generation can hand it flights of that country.
    int liveries = 0;
    for (const auto& [folder, config] : AircraftConfigs()) {
        for (const auto& [title, entry] : config.variations) {
            const std::string& airline = entry.atcAirline;
            if (airline.empty()) {
                continue;
            }
            ++liveries;
            ASSERT_TRUE(countryOfCallsign.count(airline)) << folder << ": " << airline;
            bool listed = false;
            for (const auto& [country, names] : table) {
                // Both halves must hold for the same country: the rules list the airline there,
                // and the data place it there. Being listed under GLOBAL alone is not enough.
                listed = listed || (country != "GLOBAL" && names.count(airline) &&
                                    callsigns[country].count(airline));
            }
            EXPECT_TRUE(listed) << folder << ": " << airline;
        }
    }
    // Without a lower bound, a sample in which no variation names an airline would pass the loop
    // above without checking anything.
    EXPECT_GE(liveries, 150);
}

TEST_F(SampleInstallation, WritesTextFilesWithCrLf) {
    std::vector<fs::path> textFiles = {Sample() / "work" / "air_class.cfg",
                                       Sample() / "work" / "air_nat.cfg",
                                       Resolve("\\AIRCRAFT\\airlines.cfg")};
    for (const auto& entry : fs::directory_iterator(Resolve("\\AIRCRAFT"))) {
        // The entries include airlines.cfg, which is no folder. FindIgnoringCase returns an empty
        // path for it, so no separate test is needed.
        const fs::path file = FindIgnoringCase(entry.path(), "aircraft.cfg");
        if (!file.empty()) {
            textFiles.push_back(file);
        }
    }
    for (const fs::path& file : textFiles) {
        const std::string bytes = ReadFile(file);
        ASSERT_FALSE(bytes.empty()) << file;
        EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n") << file;
        for (size_t i = 0; i < bytes.size(); ++i) {
            if (bytes[i] == '\n') {
                ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << file << " byte " << i;
            }
        }
    }
}

// Every file and link below `folder`, by relative path: its bytes or link target.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
    // Sorted by relative path, so two snapshots can be compared in step however the file system
    // orders its entries.
    std::map<std::string, std::string> files;
    // The iterator does not follow links to folders by default. That matters here, since the
    // sample's z: link leads to the root of the host's file system.
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string relative = fs::relative(entry.path(), folder).string();
        // Links are tested first because is_regular_file looks through a link at its target.
        if (entry.is_symlink()) {
            files[relative] = "-> " + fs::read_symlink(entry.path()).string();
        } else if (entry.is_regular_file()) {
            files[relative] = ReadFile(entry.path());
        } else {
            // Folders are recorded as well, so an empty one that is present in only one sample
            // counts as a difference.
            files[relative] = "(folder)";
        }
    }
    return files;
}

TEST(MakeSampleSim, TheDefaultSampleIsTheSameBytesEveryTime) {
    TempDir first;
    TempDir second;
    // No --plans, so this is the full default size. The two samples lie in different folders, so a
    // path of the target written into a file would also show up as a difference.
    const RunResult one = RunGenerator({first.path().string()});
    const RunResult two = RunGenerator({second.path().string()});
    ASSERT_EQ(one.exitCode, 0) << one.output;
    ASSERT_EQ(two.exitCode, 0) << two.output;
    EXPECT_EQ(ParseReport(one.output).plans, 23000);

    const std::map<std::string, std::string> a = Snapshot(first.path());
    const std::map<std::string, std::string> b = Snapshot(second.path());
    // Two empty snapshots would be equal, so this makes sure there is something to compare.
    EXPECT_GT(a.size(), 100u);
    ASSERT_EQ(a.size(), b.size());
    // One loop bound serves both iterators because the sizes were found equal just before. A
    // differing name ends the test, as the pairs after it would no longer match.
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
        ASSERT_EQ(i->first, j->first);
        // Compared inside EXPECT_TRUE so that a difference prints the file's name and not the
        // bytes of two large files.
        EXPECT_TRUE(i->second == j->second) << i->first << " differs";
    }
}

// Airport data of the user's own (--data): a region with medium airports
// only gives the kinds of aircraft that use them, and data without any
// airport, or with a position that is no number, is refused with a message
// rather than a crash.
TEST(MakeSampleSim, BuildsWhatTheAirportDataAllow) {
    const std::string header =
        "icao,name,city,state,country,region,latitude,longitude,elevation_ft,size\n";
    const std::string mediumOnly =
        header +
        "KALW,Walla Walla Regional Airport,Walla Walla,Washington,United States,North "
        "America,46.0949,-118.288,1194,medium\n"
        "KBLI,Bellingham International Airport,Bellingham,Washington,United States,North "
        "America,48.7928,-122.538,170,medium\n"
        "KEAT,Pangborn Memorial Airport,Wenatchee,Washington,United States,North "
        "America,47.3989,-120.207,1249,medium\n"
        "KGEG,Spokane International Airport,Spokane,Washington,United States,North "
        "America,47.6199,-117.534,2376,medium\n"
        "KHQM,Bowerman Airport,Hoquiam,Washington,United States,North "
        "America,46.9712,-123.937,18,medium\n";
    const struct {
        const char* what;
        std::string airports;
        int exitCode;
        const char* output;
    } cases[] = {
        {"medium airports only", mediumOnly, 0, "Traffic: 20 plans"},
        {"no airport", header, 1, "the airport data allow no flight plans"},
        {"a latitude that is no number",
         std::regex_replace(mediumOnly, std::regex("46\\.0949"), "nan"), 1,
         "airports.csv row 2: \"nan\" is not a position in degrees"},
    };
    for (const auto& c : cases) {
        TempDir folder;
        testing_support::WriteFile(folder / "data" / "airports.csv", c.airports);
        // The folder given to --data supplies the airlines as well, so the real list is copied in
        // and only the airports vary between the cases.
        testing_support::WriteFile(folder / "data" / "airlines.csv",
                                   ReadFile(SourcePath("data/airlines.csv")));
        const RunResult run = RunGenerator(
            {(folder / "sample").string(), "--plans", "20", "--data", (folder / "data").string()});
        EXPECT_EQ(run.exitCode, c.exitCode) << c.what << "\n" << run.output;
        EXPECT_THAT(run.output, ::testing::HasSubstr(c.output)) << c.what;
        // The prefix must exist exactly when the run succeeded, so a refusal may not leave a
        // half-made one.
        EXPECT_EQ(fs::exists(folder / "sample" / "prefix"), c.exitCode == 0) << c.what;
    }
}

TEST(MakeSampleSim, RefusesBadArgumentsAndAnExistingSample) {
    TempDir folder;
    const std::string target = (folder.path() / "s").string();
    // Exit code 2 stands for arguments that are wrong in themselves: missing, unknown, repeated or
    // not a usable number. Code 1 is for well-formed arguments that name a folder which is not
    // there.
    const struct {
        std::vector<std::string> arguments;
        int exitCode;
    } cases[] = {
        {{}, 2},
        {{target, "--plans"}, 2},
        {{target, "--plans", "0"}, 2},
        {{target, "--plans", "12x"}, 2},
        {{target, "--plans", "99999999999"}, 2},
        {{target, "--frobnicate"}, 2},
        {{target, target}, 2},
        {{target, "--data", (folder.path() / "nowhere").string()}, 1},
        {{target, "--resources", (folder.path() / "nowhere").string()}, 1},
    };
    for (const auto& c : cases) {
        const RunResult result = RunGenerator(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.output;
        EXPECT_FALSE(result.output.empty());
        // A failed run leaves no sample, not even a part of one.
        EXPECT_FALSE(fs::exists(target + "/prefix"));
        EXPECT_FALSE(fs::exists(target + "/work"));
    }
    // A failed run may have created the target folder itself, and that is accepted as long as
    // nothing is in it.
    if (fs::exists(target)) {
        EXPECT_TRUE(fs::is_empty(target));
    }

    // Only a work folder is made, without a prefix, to show that either part alone is enough for a
    // refusal. The arguments that follow are valid, so the exit code can only come from what is
    // already there.
    testing_support::WriteFile(folder.path() / "s" / "work" / "mine.txt", "keep me");
    const RunResult again = RunGenerator({target, "--plans", "10"});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_THAT(again.output, ::testing::HasSubstr("already exists"));
    // The refusal has to come before anything is written: the user's file keeps its text, and no
    // prefix appears beside it.
    EXPECT_EQ(ReadFile(folder.path() / "s" / "work" / "mine.txt"), "keep me");
    EXPECT_FALSE(fs::exists(target + "/prefix"));
}

}  // namespace

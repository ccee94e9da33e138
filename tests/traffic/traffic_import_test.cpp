// The traffic import on fresh sample installations, with the real carried
// decompiler: what it reads, the first-run backup, and the real ways in which
// the decompiler fails. Counts are checked against make-sample-sim's report
// and a plain split of the decompiler's output, not against the import's own
// readers.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "airports/scenery_text.h"
#include "simulator/carried_tools.h"
#include "simulator/host_path.h"
#include "simulator/run_command.h"
#include "tests/simulator/process_test_support.h"
#include "tests/support/programs.h"
#include "tests/support/test_support.h"
#include "tests/traffic/recording_traffic_window.h"
#include "traffic/traffic_import.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

const char* const kFilesMissing = "Cannot find the files after decompilation. Import has failed.";
const char* const kTrafficFile = "C:\\FS2002\\SCENEDB\\ATC\\SCENERY\\TRAFFIC.BGL";
const char* const kBackupFile = "C:\\FS2002\\SCENEDB\\ATC\\BACKUP_TRAFFIC.BGL";

struct ReportedTraffic {
    int plans = 0;
    int legs = 0;
    int titles = 0;
};

// Takes the first matching line and throws if there is none, since zeros returned instead would
// become wrong expectations. "Traffic: 1500 plans, 6000 legs, 40 aircraft titles" gives {1500,
// 6000, 40}.
ReportedTraffic ParseReport(const std::string& report) {
    std::smatch match;
    const std::regex line("Traffic: (\\d+) plans, (\\d+) legs, (\\d+) aircraft titles");
    if (!std::regex_search(report, match, line)) {
        throw std::runtime_error("no traffic line in the report:\n" + report);
    }
    // The capture groups follow the order of the struct's fields, so reordering either one alone
    // would swap counts silently.
    return {std::stoi(match[1]), std::stoi(match[2]), std::stoi(match[3])};
}

// Puts the titles first, unlike the report: {1500, 6000, 40} becomes "Loaded 40 AI aircraft, 1500
// plans, 6000 legs".
std::string LoadedStatus(const ReportedTraffic& traffic) {
    return "Loaded " + std::to_string(traffic.titles) + " AI aircraft, " +
           std::to_string(traffic.plans) + " plans, " + std::to_string(traffic.legs) + " legs";
}

// The airports of the sample's scenery, read as the program reads them: the
// carried disassembler's text of every airport directory file.
AirportDirectory ReadSampleDirectory(const SampleInstallation& sample) {
    AirportDirectory directory;
    TempDir scratch;
    const std::string scdis = ExtractTool(kToolSceneryDisassembler);
    const fs::path folder =
        ResolveHostPath(sample.prefix(), "C:\\FS2002\\SCENEDB\\AFDFILES\\SCENERY");
    for (const auto& entry : fs::directory_iterator(folder)) {
        // Each run writes to this same name. The stream below closes at the end of its pass,
        // before the next run writes the file again, while the directory gathers the airports of
        // all passes.
        const fs::path text = scratch / "temp.sca";
        RunCommand(QuoteArgument(scdis) + " " + QuoteArgument(entry.path().string()) + " " +
                       QuoteArgument(text.string()),
                   RunMode::WaitForEnd, Console::Hidden);
        std::ifstream in(text, std::ios::binary);
        ReadSceneryText(in, directory);
    }
    // Deleted only after the loop, because every pass starts this one extracted copy.
    DeleteExtractedTool(scdis);
    return directory;
}

class TrafficImportOnSample : public ::testing::Test {
  protected:
    // Parsing runs the disassembler once per scenery file, so it is done once for the suite. This
    // sample ends here; the tests use its airports with samples of their own, which relies on
    // default samples sharing the same scenery.
    static void SetUpTestSuite() {
        SampleInstallation sample;
        directory_ = new AirportDirectory(ReadSampleDirectory(sample));
    }
    static void TearDownTestSuite() {
        delete directory_;
        directory_ = nullptr;
    }

    TrafficImportOnSample()
        : sample_(std::make_unique<SampleInstallation>()),
          using_(std::make_unique<UsingSample>(*sample_)),
          // The temporary executable's path then holds a blank.
          tmp_("TMPDIR", (temp_ / "temp folder").string()) {
        fs::create_directory(temp_ / "temp folder");
        records_.airportDirectory = *directory_;
    }

    // A new sample for a test that needs several.
    void UseFreshSample() {
        // Ended before the sample it was built from, which the next line destroys. Assigning over
        // it without this reset would also build the new one while the old one was still in force.
        using_.reset();
        sample_ = std::make_unique<SampleInstallation>();
        using_ = std::make_unique<UsingSample>(*sample_);
    }

    fs::path Work(const char* name) const { return sample_->work() / name; }

    // Resolved anew on each call against the current sample, so a path obtained before
    // UseFreshSample still points into the old one. The sample spells its folders Scenedb and Atc,
    // so the upper-case Windows path cannot simply be joined to the root.
    fs::path Host(const char* windowsPath) const {
        return ResolveHostPath(sample_->prefix(), windowsPath);
    }

    // The extracted decompiler and its name reservation, if left behind. The
    // temporary folder holds the tests' own folders too.
    std::vector<std::string> LeftInTemporaryFolder() const {
        std::vector<std::string> left;
        for (const fs::path& copy : ToolCopiesBelow(temp_ / "temp folder")) {
            left.push_back(copy.filename().string());
        }
        return left;
    }

    // What an earlier import left, which every import must replace.
    void LeaveEarlierResults() {
        // One made-up entry in each of the three collections: an import that appended instead of
        // replacing would end with one plan too many, and a failed one that did not clear would
        // leave them non-empty.
        records_.trafficAircraft["AC#7"] = {"AC#7", "1", "Old"};
        records_.flightPlans.push_back({"AC#7,OLD", "AC#7", {{"OLD"}}});
        records_.rows = {{"OLD", "Old", "Nowhere", 5}};
    }

    static AirportDirectory* directory_;
    TempDir temp_;
    std::unique_ptr<SampleInstallation> sample_;
    std::unique_ptr<UsingSample> using_;
    // Must stay declared after temp_, whose path its initializer uses: members are built in
    // declaration order. It is also destroyed first, while the folder still exists.
    ScopedEnv tmp_;
    RecordingPresenter presenter_;
    ImportedTraffic records_;
    RecordingTrafficWindow window_;
};

AirportDirectory* TrafficImportOnSample::directory_ = nullptr;

TEST_F(TrafficImportOnSample, FirstImportReadsTheSampleAndBacksUpItsTrafficFile) {
    const ReportedTraffic reported = ParseReport(sample_->report());
    LeaveEarlierResults();

    ASSERT_TRUE(ImportTrafficInto(window_, sample_->workingFolder(), records_).complete());

    const std::string status = LoadedStatus(reported);
    EXPECT_EQ(window_.statusText, status);
    // Compared letter for letter, so the spelling "Decompliling" is part of the expectation.
    std::vector<std::string> progress = {"Clearing...", "Decompliling AI traffic..."};
    // One text for each full thousand: 2500 plans expect 1000 and 2000, and exactly 2000 plans
    // expect the same two, because the bound is inclusive.
    for (int plans = 1000; plans <= reported.plans; plans += 1000) {
        progress.push_back("Loading AI Traffic, " + std::to_string(plans) + " plans loaded");
    }
    progress.push_back(status);
    EXPECT_EQ(window_.statusTexts, progress);

    EXPECT_EQ(records_.trafficAircraft.size(), static_cast<size_t>(reported.titles));
    // The map's size counts keys, this set counts distinct titles. Both must equal the reported
    // number, so no title may appear under two keys.
    std::set<std::string> titles;
    for (const auto& [key, aircraft] : records_.trafficAircraft) {
        titles.insert(aircraft.title);
    }
    EXPECT_EQ(titles.size(), static_cast<size_t>(reported.titles));
    EXPECT_EQ(records_.flightPlans.size(), static_cast<size_t>(reported.plans));

    // One row per destination with its leg count, the busiest first; every
    // airport of the sample's traffic is in its scenery.
    std::map<std::string, size_t> listed;
    size_t legs = 0;
    for (size_t i = 0; i < records_.rows.size(); ++i) {
        const TrafficAirportRow& row = records_.rows[i];
        listed[row.icao] = row.legs;
        // Summed apart from the map, which would hide a repeated airport: two rows of 5 legs for
        // one airport leave a single 5 in the map but add 10 here.
        legs += row.legs;
        AirportEntry entry;
        // Stops the test on an unknown airport, as the comparisons below need a filled entry.
        ASSERT_TRUE(directory_->LookupAirport(row.icao, entry)) << row.icao;
        EXPECT_EQ(row.name, entry.name);
        EXPECT_EQ(row.country, entry.country);
        if (i > 0) {
            EXPECT_GE(records_.rows[i - 1].legs, row.legs) << i;
        }
    }
    EXPECT_EQ(listed, testing_support::CountDestinations(sample_->work() / "FlightPlans.txt"));
    EXPECT_EQ(legs, static_cast<size_t>(reported.legs));

    // It names the backup, where the user will look for it.
    const std::string backedUp =
        "information|Velmora|Velmora has detected that this is the first time you import the "
        "traffic BGL. The original traffic.bgl file was backed up as "
        "C:\\FS2002\\SCENEDB\\ATC\\BACKUP_TRAFFIC.BGL. This operation happens only once so "
        "now you may replace tha AI plans then import them again etc., no matter what the "
        "original traffic.bgl that was copied now will remain intact.";
    EXPECT_EQ(Describe(window_.messages), std::vector<std::string>{backedUp});
    EXPECT_EQ(ReadFile(Host(kBackupFile)), ReadFile(Host(kTrafficFile)));

    EXPECT_TRUE(presenter_.messages.empty());
    EXPECT_TRUE(LeftInTemporaryFolder().empty());
}

TEST_F(TrafficImportOnSample, LaterImportReplacesTheTrafficButNotTheBackup) {
    ASSERT_TRUE(ImportTrafficInto(window_, sample_->workingFolder(), records_).complete());
    const fs::path backup = Host(kBackupFile);
    const std::string original = ReadFile(backup);
    // Keeps the inode as well as the content, so that a backup replaced by an identical new file
    // is noticed too.
    struct stat before {};
    ASSERT_EQ(stat(backup.c_str(), &before), 0);

    // The user has since compiled other traffic into the simulator.
    const fs::path traffic = Host(kTrafficFile);
    SampleInstallation smaller({"--plans", "1500"});
    const ReportedTraffic reported = ParseReport(smaller.report());
    WriteFile(traffic, ReadFile(ResolveHostPath(smaller.prefix(), kTrafficFile)));
    // Drops the first import's messages and texts; its backup notice would otherwise fail the
    // check for no messages below.
    window_ = RecordingTrafficWindow();

    ASSERT_TRUE(ImportTrafficInto(window_, sample_->workingFolder(), records_).complete());

    EXPECT_EQ(window_.statusText, LoadedStatus(reported));
    EXPECT_EQ(records_.flightPlans.size(), 1500u);
    size_t legs = 0;
    for (const TrafficAirportRow& row : records_.rows) {
        legs += row.legs;
    }
    EXPECT_EQ(legs, static_cast<size_t>(reported.legs));
    EXPECT_TRUE(window_.messages.empty());
    struct stat after {};
    ASSERT_EQ(stat(backup.c_str(), &after), 0);
    // The same inode rules out a new file under the old name, and the same content rules out
    // rewriting in place.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(ReadFile(backup), original);
    // Confirms that the traffic file really differs by now; otherwise an import that copied it
    // over the backup would go unnoticed.
    EXPECT_NE(ReadFile(traffic), original);
}

TEST_F(TrafficImportOnSample, BackupInAnotherSpellingIsLeftAsItIs) {
    const fs::path atc = sample_->root() / "Scenedb" / "Atc";
    WriteFile(atc / "backup_traffic.bgl", "an older backup");

    ASSERT_TRUE(ImportTrafficInto(window_, sample_->workingFolder(), records_).complete());

    EXPECT_EQ(window_.statusText, LoadedStatus(ParseReport(sample_->report())));
    EXPECT_TRUE(window_.messages.empty());
    EXPECT_EQ(ReadFile(atc / "backup_traffic.bgl"), "an older backup");
    // The whole folder is listed because a case-sensitive file system could hold an upper-case
    // backup beside this one.
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(atc)) {
        names.insert(entry.path().filename().string());
    }
    EXPECT_EQ(names, (std::set<std::string>{"Scenery", "backup_traffic.bgl"}));
}

// Every case makes the real decompiler fail and exit with an error; text
// files that survive it must not pass for its output.
TEST_F(TrafficImportOnSample, FailedDecompilationLeavesNoTraffic) {
    // Complete lines of the kind FilesLeftAsideByAKilledRunAreTheUsers imports successfully, so
    // files wrongly taken for output would show up as records.
    const std::string earlierAircraft = "AC#1,440,\"Earlier Aircraft\"\r\n";
    const std::string earlierPlans = "AC#1,N1,100%,24Hr,IFR,06:00,@07:00,230,F,1,KSEA\r\n";
    const struct {
        const char* name;
        // Gets the traffic file's host path and a folder outside the working folder.
        std::function<void(const fs::path& traffic, const fs::path& elsewhere)> prepare;
    } cases[] = {
        {"traffic file missing",
         [](const fs::path& traffic, const fs::path&) { fs::remove(traffic); }},
        {"traffic file cut short, earlier text files in the working folder",
         [&](const fs::path& traffic, const fs::path&) {
             fs::resize_file(traffic, fs::file_size(traffic) / 2);
             WriteFile(Work("Aircraft.txt"), earlierAircraft);
             WriteFile(Work("FlightPlans.txt"), earlierPlans);
         }},
        // The decompiler removes only plain files of the earlier run.
        {"earlier text files kept as links, traffic file missing",
         [&](const fs::path& traffic, const fs::path& elsewhere) {
             fs::remove(traffic);
             WriteFile(elsewhere / "Aircraft.txt", earlierAircraft);
             WriteFile(elsewhere / "FlightPlans.txt", earlierPlans);
             fs::create_symlink(elsewhere / "Aircraft.txt", Work("Aircraft.txt"));
             fs::create_symlink(elsewhere / "FlightPlans.txt", Work("FlightPlans.txt"));
         }},
        {"only an earlier Aircraft.txt kept as a link, traffic file damaged",
         [&](const fs::path& traffic, const fs::path& elsewhere) {
             WriteFile(traffic, "VTRF and nothing that follows the layout");
             WriteFile(elsewhere / "Aircraft.txt", earlierAircraft);
             fs::create_symlink(elsewhere / "Aircraft.txt", Work("Aircraft.txt"));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case uses the fixture's own sample; the later ones need a new one because the
        // case before has damaged its traffic file. Comparing addresses works only while the loop
        // variable is a reference into the array.
        if (&c != &cases[0]) {
            UseFreshSample();
        }
        TempDir elsewhere;
        // The path is resolved after the sample was renewed, so the damage lands in the
        // installation about to be imported.
        c.prepare(Host(kTrafficFile), elsewhere.path());
        window_ = RecordingTrafficWindow();
        // Planted anew for each case, since the import before has emptied the records and the
        // checks for emptiness would otherwise prove nothing.
        LeaveEarlierResults();

        EXPECT_FALSE(ImportTrafficInto(window_, sample_->workingFolder(), records_).complete());

        // With its reason, in the decompiler's own words.
        const std::vector<std::string> messages = Describe(window_.messages);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_TRUE(messages[0].starts_with(std::string("error|Velmora|") + kFilesMissing +
                                            " The traffic decompiler ended with status 1; its "
                                            "last lines:\ntdecompiler: "))
            << messages[0];
        EXPECT_EQ(window_.statusText, "Import Failed");
        EXPECT_EQ(window_.statusTexts,
                  (std::vector<std::string>{"Clearing...", "Decompliling AI traffic..."}));
        EXPECT_TRUE(records_.rows.empty());
        EXPECT_TRUE(records_.trafficAircraft.empty());
        EXPECT_TRUE(records_.flightPlans.empty());
        // A failed import must not use up the one-time backup, or a damaged file would be kept as
        // the original.
        EXPECT_FALSE(fs::exists(Host(kBackupFile)));
        EXPECT_TRUE(LeftInTemporaryFolder().empty());
    }
}

// The second file cannot be moved (its aside name is a folder): the first,
// already moved, must take its name again, and the second must stay.
TEST_F(TrafficImportOnSample, TextFilesThatCannotAllBeSetAsideAreAllKept) {
    const std::string earlierAircraft = "AC#1,440,\"Earlier Aircraft\"\r\n";
    const std::string earlierPlans = "AC#1,N1,100%,24Hr,IFR,06:00,@07:00,230,F,1,KSEA\r\n";
    WriteFile(Work("Aircraft.txt"), earlierAircraft);
    WriteFile(Work("FlightPlans.txt"), earlierPlans);
    fs::create_directory(Work("FlightPlans.txt.before-import"));
    // A file cannot be renamed over a folder, and this content also keeps the folder from being
    // removed as an empty one.
    WriteFile(Work("FlightPlans.txt.before-import/kept"), "");
    LeaveEarlierResults();

    EXPECT_FALSE(ImportTrafficInto(window_, sample_->workingFolder(), records_).complete());

    ASSERT_EQ(window_.messages.size(), 1u);
    EXPECT_NE(window_.messages[0].text.find("FlightPlans.txt cannot be set aside"),
              std::string::npos)
        << window_.messages[0].text;
    EXPECT_EQ(window_.statusText, "Import Failed");
    EXPECT_EQ(ReadFile(Work("Aircraft.txt")), earlierAircraft);
    EXPECT_EQ(ReadFile(Work("FlightPlans.txt")), earlierPlans);
    // The aside name must be gone, which shows the first file was moved back and not merely
    // copied.
    EXPECT_FALSE(fs::exists(Work("Aircraft.txt.before-import")));
    EXPECT_FALSE(fs::exists(Host(kBackupFile)));
}

// A run killed outright while the decompiler ran leaves the user's files
// aside and part of the decompiler's output in their place. Whichever import
// comes next, by the decompiler or of the files alone, the aside ones are
// the user's.
TEST_F(TrafficImportOnSample, FilesLeftAsideByAKilledRunAreTheUsers) {
    const std::string userAircraft = "AC#1,440,\"The User's Aircraft\"\r\n";
    const std::string userPlans = "AC#1,N1,100%,24Hr,IFR,06:00,@07:00,230,F,1,KSEA\r\n";
    // AC#1 marks the user's files and AC#9 the unfinished output, cut off in mid-line, so the
    // records and files show which pair was used. It is called before each import because the
    // first one uses up the aside files.
    const auto leaveKilledRun = [&] {
        WriteFile(Work("Aircraft.txt.before-import"), userAircraft);
        WriteFile(Work("FlightPlans.txt.before-import"), userPlans);
        WriteFile(Work("Aircraft.txt"), "AC#9,1,\"Cut sh");
        WriteFile(Work("FlightPlans.txt"), "AC#9,N9,100%");
    };

    leaveKilledRun();
    fs::remove(Host(kTrafficFile));
    EXPECT_FALSE(ImportTrafficInto(window_, sample_->workingFolder(), records_).complete());
    EXPECT_EQ(ReadFile(Work("Aircraft.txt")), userAircraft);
    EXPECT_EQ(ReadFile(Work("FlightPlans.txt")), userPlans);

    leaveKilledRun();
    ASSERT_TRUE(ImportTrafficFilesInto(window_, sample_->workingFolder(), records_).complete());
    EXPECT_EQ(records_.trafficAircraft.count("AC#1"), 1u);
    EXPECT_EQ(records_.trafficAircraft.count("AC#9"), 0u);
    EXPECT_EQ(ReadFile(Work("Aircraft.txt")), userAircraft);

    // Left in place, the aside files would be taken for the user's again by the next import, over
    // anything newer.
    for (const char* left : {"Aircraft.txt.before-import", "FlightPlans.txt.before-import"}) {
        EXPECT_FALSE(fs::exists(Work(left))) << left;
    }
}

TEST_F(TrafficImportOnSample, DecompilerThatCannotBeWrittenOutIsReportedMissing) {
    // Overrides the fixture's value for this test only; being local, it ends before the fixture's
    // own setting does.
    ScopedEnv missingTemp("TMPDIR", (temp_ / "no such folder").string());
    LeaveEarlierResults();

    EXPECT_FALSE(ImportTrafficInto(window_, sample_->workingFolder(), records_).complete());

    // Two messages, because the import still tries to start the program after its extraction has
    // failed. They reach the presenter, while the window gets only the import's own summary.
    ASSERT_EQ(presenter_.messages.size(), 2u);
    EXPECT_NE(presenter_.messages[0].text.find("failed during extraction of (140)"),
              std::string::npos)
        << presenter_.messages[0].text;
    EXPECT_TRUE(presenter_.messages[1].text.starts_with("CreateProcess ("))
        << presenter_.messages[1].text;
    EXPECT_EQ(Describe(window_.messages),
              std::vector<std::string>{"error|Velmora|TTools is missing. Import has failed."});
    EXPECT_EQ(window_.statusText, "Import Failed");
    EXPECT_TRUE(records_.rows.empty());
    EXPECT_TRUE(records_.trafficAircraft.empty());
    EXPECT_TRUE(records_.flightPlans.empty());
}

TEST_F(TrafficImportOnSample, HideCompilerKeepsTheDecompilersOutputUnseen) {
    // No display: a shown console is the terminal the program runs in.
    ScopedEnv noDisplay("DISPLAY", std::nullopt);
    ScopedEnv noWayland("WAYLAND_DISPLAY", std::nullopt);
    for (const bool hide : {true, false}) {
        SCOPED_TRACE(hide ? "hidden" : "shown");
        window_ = RecordingTrafficWindow();
        window_.hideCompiler = hide;
        TempDir output;
        {
            // The capture ends with this block, before the file is read below.
            StandardOutputCapture capture(output / "stdout");
            ASSERT_TRUE(ImportTrafficInto(window_, sample_->workingFolder(), records_).complete());
        }
        const bool seen =
            ReadFile(output / "stdout").find(std::string("tdecompiler: ") + kTrafficFile) !=
            std::string::npos;
        EXPECT_EQ(seen, !hide);
    }
}

}  // namespace

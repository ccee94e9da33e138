// velmora-cli run as a user runs it: a real process on a fresh sample
// installation, its output lines, files and exit status checked.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "simulator/working_folder_lock.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/programs.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;
using testing_support::ProgramRun;
using testing_support::ReadFile;
using testing_support::RunProgram;
using testing_support::SampleInstallation;
using testing_support::TempDir;
using testing_support::TextLines;
using testing_support::WriteFile;

namespace {

// Counts line ends, not lines: text after the last '\n' adds nothing. A result of 23000 therefore
// also means that the last plan is terminated.
size_t CountLines(const std::string& text) {
    size_t count = 0;
    for (char c : text) {
        count += c == '\n';
    }
    return count;
}

// The sample's figures as the stages report them.
constexpr const char* kAircraftLine =
    "Aircraft: Import succeeded. 112 airlines, 45 models, 136 variations.";
// Compared as a whole line, so a change in the sample's traffic or in the wording both show up
// here.
constexpr const char* kTrafficLine = "Traffic: Loaded 46 AI aircraft, 23000 plans, 75871 legs";

// Each test gets its own fresh installation, but the runs within one test share it. A later run
// finds the cache, text files and traffic copies that an earlier one left, and several tests
// depend on that order.
struct CliTest : ::testing::Test {
    SampleInstallation sample;

    // Starts the program in the sample's working folder, with the sample's prefix as the place to
    // look for the simulator. It returns after the process has ended, so files can be read
    // straight away.
    ProgramRun Cli(const std::vector<std::string>& arguments) {
        return RunProgram("velmora-cli", arguments, sample.work(), sample.prefix());
    }
    std::string WorkFile(const std::string& name) { return ReadFile(sample.work() / name); }
    // The backup and previous copies lie directly in this folder, while the live TRAFFIC.BGL is
    // one level down in Scenery.
    fs::path Atc() const { return sample.root() / "Scenedb" / "Atc"; }
    std::string Traffic() const { return ReadFile(Atc() / "Scenery" / "TRAFFIC.BGL"); }
};

// The figures of one --summary line, in the order it gives them.
std::vector<int> Figures(const std::string& line, const std::regex& form) {
    std::smatch match;
    std::vector<int> figures;
    // The whole line has to fit the form. Otherwise the result stays empty, which callers use to
    // tell one kind of line from another.
    if (std::regex_match(line, match, form)) {
        // Group 0 is the entire match, so the figures start at 1. Every group in a form must
        // capture digits only, or stoi throws.
        for (size_t i = 1; i < match.size(); ++i) {
            figures.push_back(std::stoi(match[i]));
        }
    }
    return figures;
}

}  // namespace

TEST_F(CliTest, RunsTheFourStagesAndSavesTheNewTraffic) {
    const ProgramRun run = Cli({"--seed=7", "--quiet"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> lines = TextLines(run.out);
    // Must stop the test on failure, since the lines are indexed below.
    ASSERT_EQ(lines.size(), 4u) << run.out;
    EXPECT_EQ(lines[0], kAircraftLine);
    EXPECT_TRUE(lines[1].starts_with("Scenery: Import completed. 4838 airports in ")) << lines[1];
    EXPECT_EQ(lines[2], kTrafficLine);
    EXPECT_EQ(lines[3], "Generation: Generation complete. 23000 plans generated.");
    // The first import keeps a backup of the traffic file and says where.
    EXPECT_NE(run.err.find("Velmora: information: "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("BACKUP_TRAFFIC.BGL"), std::string::npos) << run.err;
    // A line break inside a box's text is printed as a backslash and an n, so each line of the
    // error output has to be a complete box with its own prefix.
    for (const std::string& line : TextLines(run.err)) {
        EXPECT_NE(line.find(": "), std::string::npos) << "one box per line: " << line;
    }
    EXPECT_EQ(CountLines(WorkFile("FlightPlans.txt")), 23000u);
    EXPECT_TRUE(fs::exists(sample.work() / "report.txt"));
    EXPECT_TRUE(fs::exists(sample.work() / "sccache.txt"));
}

// The summary's figures against the report, line by line: the report is
// what the user could count by hand.
TEST_F(CliTest, SummaryFollowsTheGenerationLineAndAgreesWithTheReport) {
    const ProgramRun run = Cli({"--seed=2002", "--no-save", "--quiet", "--summary"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> lines = TextLines(run.out);
    // Four stage lines, the totals, and at least one category or install line.
    ASSERT_GE(lines.size(), 6u) << run.out;
    EXPECT_EQ(lines[3], "Generation: Generation complete. 23000 plans generated.");
    const std::vector<int> totals = Figures(
        lines[4], std::regex("Summary: (\\d+) flights: (\\d+) national, (\\d+) worldwide, (\\d+) "
                             "general aviation, (\\d+) no replacement, (\\d+) dropped"));
    ASSERT_EQ(totals.size(), 6u) << lines[4];
    EXPECT_EQ(totals[0], 23000);
    // The five kinds split the flights without overlap or remainder.
    EXPECT_EQ(totals[1] + totals[2] + totals[3] + totals[4] + totals[5], totals[0]);
    // Together with the sum above this leaves nothing for the last two kinds: with this seed, both
    // "no replacement" and "dropped" have to be 0.
    EXPECT_EQ(totals[1] + totals[2] + totals[3], 23000) << "the plans generated";

    const std::vector<std::string> report = TextLines(WorkFile("report.txt"));
    int noMatch = 0;
    int generalAviation = 0;
    for (size_t i = 0; i < report.size(); ++i) {
        noMatch += report[i].starts_with("Could not find a match for flight ");
        // A general aviation flight takes two report lines, and the first counts only when the
        // second follows it. The bound on i + 1 keeps a report that ends on the first line from
        // being read past its end.
        generalAviation += report[i] == "GA plane will be used" && i + 1 < report.size() &&
                           report[i + 1].starts_with("For flight \"");
    }
    EXPECT_EQ(totals[4], noMatch);
    EXPECT_EQ(totals[3], generalAviation);
    EXPECT_GT(totals[1], 0);
    EXPECT_GT(totals[2], 0);

    const std::regex category(
        "Category: .+: (\\d+) flights: (\\d+) national, (\\d+) worldwide, (\\d+) general "
        "aviation, (\\d+) no replacement");
    // Neither a comma nor a closing bracket can occur in an airline name here, so the commas in
    // the brackets are separators and can be counted further down.
    const std::regex install(
        "Install next: [^:]+: [^:]+: (\\d+) flights, (\\d+) airlines \\([^,)]+(?:, [^,)]+)*\\)");
    int categorized = 0;
    int installs = 0;
    // Starting from the total keeps the first install line from claiming more flights than there
    // are.
    int lastGain = totals[0];
    for (size_t i = 5; i < lines.size(); ++i) {
        // A line is tried as a category first and as an install line second; one that fits neither
        // form fails the test.
        if (const std::vector<int> figures = Figures(lines[i], category); !figures.empty()) {
            EXPECT_EQ(installs, 0) << "categories come first: " << lines[i];
            EXPECT_EQ(figures[1] + figures[2] + figures[3] + figures[4], figures[0]) << lines[i];
            categorized += figures[0];
        } else if (const std::vector<int> gain = Figures(lines[i], install); !gain.empty()) {
            // Equal gains may follow each other; only a rise is wrong.
            EXPECT_LE(gain[0], lastGain) << "the most flights first: " << lines[i];
            EXPECT_GT(gain[0], 0) << lines[i];
            EXPECT_GT(gain[1], 0) << "a country with an airline to install: " << lines[i];
            const std::string named = lines[i].substr(lines[i].rfind('('));
            // One more name than commas. With 7 airlines the line names 3 and has two commas; with
            // 2 airlines it names both and has one.
            EXPECT_EQ(std::count(named.begin(), named.end(), ',') + 1, std::min(gain[1], 3))
                << "the first three airlines: " << lines[i];
            lastGain = gain[0];
            ++installs;
        } else {
            ADD_FAILURE() << "not a summary line: " << lines[i];
        }
    }
    // Dropped flights belong to no category, so they are taken off the total before comparing.
    EXPECT_EQ(categorized, totals[0] - totals[5]);
    EXPECT_GT(installs, 0);
    EXPECT_LE(installs, 20);
}

// A restore runs no stage: it puts one copy back, or says there is none.
TEST_F(CliTest, RestoresTheOriginalOrThePreviousTrafficAndNothingElse) {
    // Must be read before any run, as the first compile replaces this file.
    const std::string original = Traffic();
    for (const char* restore : {"--restore=original", "--restore=previous"}) {
        const ProgramRun missing = Cli({restore});
        EXPECT_EQ(missing.exitCode, 1) << restore;
        EXPECT_TRUE(missing.out.empty()) << missing.out;
        EXPECT_NE(missing.err.find("Velmora: warning: There is no "), std::string::npos)
            << missing.err;
        // Traffic is compared inside EXPECT_TRUE, here and below, so that a mismatch doesn't print
        // whole binary files.
        EXPECT_TRUE(Traffic() == original);
    }

    // Two compiles: the first replaces the original, the second the first.
    ASSERT_EQ(Cli({"--seed=3", "--compile", "--quiet"}).exitCode, 0);
    const std::string first = Traffic();
    // Reuses the cache and text files of the first run, so it can't come before it. Afterwards the
    // live file is the second compile, PREVIOUS_TRAFFIC.BGL holds the first and BACKUP_TRAFFIC.BGL
    // still holds the original.
    ASSERT_EQ(Cli({"--method=Randomly", "--seed=4", "--scenery=cache", "--traffic=files",
                   "--compile", "--quiet"})
                  .exitCode,
              0);
    // If both compiles gave the same bytes, the checks below couldn't tell a restored file from an
    // untouched one.
    ASSERT_TRUE(Traffic() != first);
    const std::string second = Traffic();
    const std::string report = WorkFile("report.txt");

    // Each keeps the traffic it replaces as the previous one: the previous
    // traffic trades places with the current, the original pushes it aside.
    const struct {
        const char* option;
        // References to the strings read above, which outlive the table.
        const std::string& restored;
        const std::string& previous;
    } cases[] = {{"--restore=previous", first, second}, {"--restore=original", original, first}};
    // The cases build on each other and must keep their order. Restoring the previous traffic
    // makes the first compile live and the second compile previous. Restoring the original then
    // makes the original live and pushes the first compile into the previous copy. The backup
    // stays the original throughout.
    for (const auto& c : cases) {
        const ProgramRun run = Cli({c.option});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_TRUE(run.out.empty()) << run.out;
        const std::vector<std::string> boxes = TextLines(run.err);
        // The question about replacing, then the report of what was done.
        ASSERT_EQ(boxes.size(), 2u) << run.err;
        EXPECT_TRUE(boxes[0].starts_with("Velmora: question: Replace ")) << boxes[0];
        EXPECT_TRUE(boxes[1].starts_with("Velmora: information: ")) << boxes[1];
        EXPECT_TRUE(Traffic() == c.restored) << c.option;
        EXPECT_TRUE(ReadFile(Atc() / "BACKUP_TRAFFIC.BGL") == original);
        EXPECT_TRUE(ReadFile(Atc() / "PREVIOUS_TRAFFIC.BGL") == c.previous) << c.option;
        EXPECT_EQ(WorkFile("report.txt"), report) << "no stage ran";
    }

    // A copy that is no whole traffic file of its own is refused, status 3,
    // and nothing changes; a good one is put back.
    const std::string current = Traffic();
    // After the two restores this is the first compile, while the live file is the original.
    const std::string kept = ReadFile(Atc() / "PREVIOUS_TRAFFIC.BGL");
    TempDir elsewhere;
    // The link case points at this complete, valid copy, so it has to be refused for being a link
    // and not for its contents.
    WriteFile(elsewhere / "TRAFFIC.BGL", kept);
    const struct {
        const char* what;
        std::string bytes;  // written to the copy, unless it is a folder or a link
        bool folder = false;
        bool link = false;
    } bad[] = {{"empty", ""},
               {"cut", kept.substr(0, kept.size() - 7)},
               {"/etc/passwd", ReadFile("/etc/passwd")},
               {"a folder", "", true},
               {"a link", "", false, true}};
    for (const char* restore : {"--restore=original", "--restore=previous"}) {
        // The file this option reads; the bad contents have to go there, or the run would find a
        // good copy and succeed.
        const fs::path copy =
            Atc() / (std::string(restore) == "--restore=original" ? "BACKUP_TRAFFIC.BGL"
                                                                  : "PREVIOUS_TRAFFIC.BGL");
        // Kept so the copy can be put back after the bad ones, since the next option's checks
        // expect both files whole.
        const std::string good = ReadFile(copy);
        for (const auto& b : bad) {
            SCOPED_TRACE(std::string(restore) + ", " + b.what);
            fs::remove(copy);
            if (b.folder) {
                fs::create_directory(copy);
            } else if (b.link) {
                fs::create_symlink(elsewhere / "TRAFFIC.BGL", copy);
            } else {
                WriteFile(copy, b.bytes);
            }
            const ProgramRun run = Cli({restore});
            EXPECT_EQ(run.exitCode, 3) << run.err;
            EXPECT_NE(run.err.find("Velmora: error: The "), std::string::npos) << run.err;
            EXPECT_NE(run.err.find(" was not put back: "), std::string::npos) << run.err;
            EXPECT_TRUE(Traffic() == current);
            // Only checked for the original: in the other round PREVIOUS_TRAFFIC.BGL is itself the
            // bad copy.
            if (restore == std::string("--restore=original")) {
                EXPECT_TRUE(ReadFile(Atc() / "PREVIOUS_TRAFFIC.BGL") == kept);
            }
            // Removes a folder as well as a file. A link is removed without touching its target,
            // so the file in elsewhere remains.
            fs::remove_all(copy);
        }
        WriteFile(copy, good);
    }

    // Like any run, it waits for no other run in the folder.
    WorkingFolderLock other;
    std::string refusal;
    // The test process itself plays the other run and holds the lock while the program starts.
    ASSERT_TRUE(other.Acquire(sample.workingFolder(), refusal));
    // Recognizable contents: if the restore went ahead in spite of the lock, this text would be
    // gone.
    WriteFile(Atc() / "Scenery" / "TRAFFIC.BGL", "a compile of the other run");
    const ProgramRun busy = Cli({"--restore=previous"});
    EXPECT_EQ(busy.exitCode, 4) << busy.err;
    EXPECT_EQ(Traffic(), "a compile of the other run");
}

TEST_F(CliTest, TheSameSeedGivesTheSameReport) {
    ASSERT_EQ(Cli({"--method=Randomly", "--seed=12345", "--no-save", "--quiet"}).exitCode, 0);
    const std::string first = WorkFile("report.txt");
    // The second run takes the airports from the cache that the first one wrote. The equal reports
    // therefore show that importing the scenery and reading the cache lead to the same choices,
    // and not merely that the seed repeats.
    ASSERT_EQ(Cli({"--method=Randomly", "--seed=12345", "--scenery=cache", "--no-save"}).exitCode,
              0);
    EXPECT_EQ(WorkFile("report.txt"), first);
    ASSERT_EQ(Cli({"--method=Randomly", "--seed=54321", "--scenery=cache", "--no-save"}).exitCode,
              0);
    EXPECT_NE(WorkFile("report.txt"), first) << "another seed, other choices";
}

// The list the aircraft window keeps is read by the batch program's import
// too: its categories and titles fly no traffic, whichever line ends the
// file has; a list that cannot be read stops the aircraft stage.
TEST_F(CliTest, UntickedAircraftFlyNoTraffic) {
    // Reads Aircraft.txt anew on each call. The title is kept from its first quote to the end of
    // the line, quotes included: AC#1,250,"Boeing 737-400" gives "Boeing 737-400" with both
    // quotes. A line without a quote would make substr throw.
    const auto titles = [&] {
        std::set<std::string> found;
        for (const std::string& line : TextLines(WorkFile("Aircraft.txt"))) {
            found.insert(line.substr(line.find('"')));
        }
        return found;
    };
    // The blank before each number ties it to the start of a word, so " 747" is found in "Boeing
    // 747-400" but not inside a longer number.
    const auto heavy = [](const std::set<std::string>& found) {
        return std::count_if(found.begin(), found.end(), [](const std::string& title) {
            return title.find(" 747") != std::string::npos ||
                   title.find(" 767") != std::string::npos ||
                   title.find(" 777") != std::string::npos ||
                   title.find(" MD-11") != std::string::npos;
        });
    };
    const std::string unticked = "\"Boeing 737-800 Virgin Australia\"";
    // The baseline: without it, the absence of these titles later on would prove nothing. It also
    // leaves the cache that the next two runs use.
    ASSERT_EQ(Cli({"--seed=5", "--quiet"}).exitCode, 0);
    const std::set<std::string> all = titles();
    ASSERT_TRUE(all.contains(unticked));
    ASSERT_GT(heavy(all), 0);

    WriteFile(sample.work() / "unticked.txt",
              "; kept by the aircraft window\ncategory=Heavy Jet\n"
              "title=Boeing 737-800 Virgin Australia\n");
    const ProgramRun run = Cli({"--seed=5", "--scenery=cache", "--quiet"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Unticking acts on the choice of aircraft, so the import's own figures stay the same.
    EXPECT_EQ(TextLines(run.out).front(), kAircraftLine) << "every aircraft is still imported";
    const std::set<std::string> chosen = titles();
    EXPECT_FALSE(chosen.contains(unticked));
    EXPECT_EQ(heavy(chosen), 0);
    // An empty Aircraft.txt would satisfy both checks above.
    EXPECT_FALSE(chosen.empty());

    fs::remove(sample.work() / "unticked.txt");
    // A folder under the list's name exists but can't be read as a file, even by root, for whom
    // permission bits would make no difference.
    fs::create_directory(sample.work() / "unticked.txt");
    const ProgramRun refused = Cli({"--seed=5", "--scenery=cache", "--quiet"});
    EXPECT_EQ(refused.exitCode, 3) << "a failed stage";
    EXPECT_NE(refused.err.find("Cannot read " + (sample.work() / "unticked.txt").string() +
                               ", the list of unticked aircraft"),
              std::string::npos)
        << refused.err;
}

TEST_F(CliTest, CompiledTrafficIsWhatTheNextRunReads) {
    const ProgramRun compiled = Cli({"--seed=3", "--compile", "--quiet"});
    ASSERT_EQ(compiled.exitCode, 0) << compiled.err;
    EXPECT_NE(compiled.err.find("The compilation finished."), std::string::npos) << compiled.err;
    const std::string saved = WorkFile("FlightPlans.txt");
    // With the saved plans gone, the file compared below can only have come from the second run.
    fs::remove(sample.work() / "FlightPlans.txt");

    const ProgramRun again = Cli({"--scenery=cache", "--no-save", "--seed=3"});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    const std::vector<std::string> lines = TextLines(again.out);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_TRUE(lines[2].starts_with("Traffic: Loaded ")) << lines[2];
    // Only the number of plans is fixed here; aircraft and legs may differ from the sample's own
    // figures.
    EXPECT_NE(lines[2].find(" 23000 plans"), std::string::npos) << lines[2];
    EXPECT_EQ(WorkFile("FlightPlans.txt"), saved) << "the decompiler gives back the saved plans";
    EXPECT_EQ(again.err.find("BACKUP_TRAFFIC.BGL"), std::string::npos) << "one backup only";
}

TEST_F(CliTest, TrafficFilesAreReadAsTheyAreWithoutTheDecompiler) {
    // Plans made by another tool: two flights between sample airports.
    const std::string aircraft = "AC#1,250,\"Boeing 737-400\"\r\n";
    const std::string plans =
        "AC#1,N101,100%,WEEK,IFR,0/06:00,@0/08:00,350,F,1,KSEA,0/09:00,@0/11:00,350,F,1,KSFO\r\n";
    WriteFile(sample.work() / "Aircraft.txt", aircraft);
    WriteFile(sample.work() / "FlightPlans.txt", plans);
    const ProgramRun run = Cli({"--traffic=files", "--no-save", "--seed=1"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> lines = TextLines(run.out);
    ASSERT_EQ(lines.size(), 4u) << run.out;
    // One line in Aircraft.txt is the one aircraft, and one line in FlightPlans.txt is the one
    // plan. Its two destinations, KSEA and KSFO, are the two legs.
    EXPECT_EQ(lines[2], "Traffic: Loaded 1 AI aircraft, 1 plans, 2 legs");
    EXPECT_EQ(WorkFile("Aircraft.txt"), aircraft) << "--no-save writes only the report";
    EXPECT_EQ(WorkFile("FlightPlans.txt"), plans);
    EXPECT_EQ(run.err.find("BACKUP"), std::string::npos) << "no backup without the decompiler";
}

TEST_F(CliTest, AStageThatFailsStopsTheRunWithItsStatus) {
    // No cache yet: the scenery stage is refused and nothing after it runs.
    const ProgramRun run = Cli({"--scenery=cache", "--write-airlines"});
    EXPECT_EQ(run.exitCode, 3);
    const std::vector<std::string> lines = TextLines(run.out);
    // Two lines and no more: the aircraft stage succeeded, the scenery stage was refused, and
    // neither traffic nor generation printed anything.
    ASSERT_EQ(lines.size(), 2u) << run.out;
    EXPECT_EQ(lines[0], kAircraftLine);
    EXPECT_EQ(lines[1], "Scenery: Not imported");
    EXPECT_NE(run.err.find("Orvandel: warning: Cache file is not yet present"), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("Velmora: information: "), std::string::npos)
        << "the airline list was written first: " << run.err;
    // The report belongs to the generation stage, which was never reached.
    EXPECT_FALSE(fs::exists(sample.work() / "report.txt"));
}

// Both messages say where the program looked, and how to name another place.
TEST_F(CliTest, FatalFailuresEndTheProcessWithStatusOne) {
    {
        TempDir empty;
        const ProgramRun run = RunProgram("velmora-cli", {}, sample.work(), empty.path());
        EXPECT_EQ(run.exitCode, 1) << "no simulator in the prefix";
        EXPECT_TRUE(run.out.empty()) << run.out;
        // The doubled backslashes stand for a literal backslash and n in the output, as the box is
        // kept on one line. The single \n at the end is the real line end.
        EXPECT_NE(run.err.find("Velmora: error: Cannot find FS2002 root folder (2)\\n\\nLooked "
                               "for in the Wine prefix " +
                               empty.path().string() + ". Name another with --prefix DIR.\n"),
                  std::string::npos)
            << run.err;
    }
    {
        // A folder the user named is used as it is, never given the defaults.
        TempDir elsewhere;
        fs::rename(sample.work() / "air_class.cfg", sample.work() / "air_class.cfg.away");
        // Started from another folder, so the path in the message must come from --work and not
        // from the current directory.
        const ProgramRun run = RunProgram("velmora-cli", {"--work", sample.work().string()},
                                          elsewhere.path(), sample.prefix());
        EXPECT_EQ(run.exitCode, 1) << "no air_class.cfg";
        EXPECT_NE(run.err.find("Velmora: error: Cannot find air_class.cfg\\n\\nLooked for in the "
                               "working folder " +
                               sample.work().string() + ". Name another with --work DIR.\n"),
                  std::string::npos)
            << run.err;
        // Checks that the program didn't create the missing file in a folder named by the user.
        EXPECT_FALSE(fs::exists(sample.work() / "air_class.cfg"));
        fs::rename(sample.work() / "air_class.cfg.away", sample.work() / "air_class.cfg");
    }
}

TEST_F(CliTest, ATrafficTextFileThatCannotBeWrittenEndsTheProcess) {
    // A read-only copy mounted over Aircraft.txt: it reads, but cannot be
    // replaced, even by root.
    if (RunProgram("/usr/bin/unshare", {"-m", "true"}, sample.work(), std::nullopt).exitCode != 0) {
        // Ends the test here, before anything is mounted or written.
        GTEST_SKIP() << "no private mount namespace here (needs root)";
    }
    WriteFile(sample.work() / "Aircraft.txt", "AC#1,250,\"Boeing 737-400\"\r\n");
    WriteFile(sample.work() / "FlightPlans.txt",
              "AC#1,N101,100%,WEEK,IFR,0/06:00,@0/08:00,350,F,1,KSEA,0/09:00,@0/11:00,350,F,1,"
              "KSFO\r\n");
    // The shell starts the program, so it is given the full path.
    const std::string cli = std::string(VELMORA_BIN_DIR) + "/velmora-cli";
    // The mount lives in a private namespace and disappears with the process, leaving the sample
    // writable. The file is bound onto itself first, because the remount can then make just that
    // mount read-only. The program's path arrives as $0, and exec replaces the shell with it, so
    // the exit status is the program's own.
    const ProgramRun run = RunProgram(
        "/usr/bin/unshare",
        {"-m", "sh", "-c",
         "mount --bind Aircraft.txt Aircraft.txt && mount -o remount,bind,ro Aircraft.txt && "
         "exec \"$0\" --traffic=files --seed=1",
         cli},
        sample.work(), sample.prefix());
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find("Velmora: error: Cannot aircraft.txt"), std::string::npos) << run.err;
}

TEST_F(CliTest, AWritePastTheFileSizeLimitFailsTheStageWithAMessage) {
    // Under ulimit -f the first large file (a carried tool, extracted) outgrows
    // the limit; the run must say so and end with a status, not be ended by
    // the signal without a word.
    ProgramRun run;
    {
        // The limit is confined to this block around the run; the checks come after it.
        testing_support::FileSizeLimit limit(64 * 1024,
                                             testing_support::FileSizeLimit::Past::EndTheProcess);
        run = Cli({"--seed=1"});
    }
    EXPECT_GT(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("Velmora: error: "), std::string::npos) << run.err;
    // The failed run must not leave a cache behind that a later --scenery=cache would take for a
    // finished one.
    EXPECT_FALSE(fs::exists(sample.work() / "sccache.txt"));
}

TEST(CliUsage, AnswersHelpVersionAndUsageErrors) {
    TempDir work;
    // The empty folder is both working folder and prefix, so help has to be answered without a
    // simulator or any settings.
    const ProgramRun help = RunProgram("velmora-cli", {"--help"}, work.path(), work.path());
    EXPECT_EQ(help.exitCode, 0);
    for (const char* option :
         {"--scenery=cache", "--traffic=files", "--method=Randomly", "--seed=N", "--compile",
          "--no-save", "--write-airlines", "--show-console", "--quiet", "--work DIR",
          "--prefix DIR", "--summary", "--restore=original", "--restore=previous",
          "Install next: ", "Exit status"}) {
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    }
    const ProgramRun version = RunProgram("velmora-cli", {"--version"}, work.path(), work.path());
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(version.out.starts_with("velmora-cli ")) << version.out;

    // Covers unknown options, bad, empty or missing values, and options that exclude each other.
    // 4294967296 is 2^32, one more than an unsigned 32-bit seed can hold. --workdir=x must not
    // pass as --work merely because it begins the same way.
    const std::vector<std::vector<std::string>> wrong = {
        {"--bogus"},
        {"--method=evenly"},
        {"--seed=-1"},
        {"--seed=4294967296"},
        {"--seed="},
        {"--save", "--no-save"},
        {"--scenery=disk"},
        {"--work"},
        {"--prefix="},
        {"--workdir=x"},
        {"--restore=bogus"},
        {"--restore=original", "--compile"},
        {"--summary", "--restore=previous"},
        {"--restore=original", "--restore=previous"},
    };
    for (const auto& arguments : wrong) {
        const ProgramRun run = RunProgram("velmora-cli", arguments, work.path(), work.path());
        EXPECT_EQ(run.exitCode, 2) << arguments[0];
        EXPECT_NE(run.err.find("usage: velmora-cli"), std::string::npos) << arguments[0];
        EXPECT_TRUE(run.out.empty());
        // The folder is shared by all runs of this test, so a file left by the help or version run
        // would also be noticed here.
        EXPECT_TRUE(fs::is_empty(work.path())) << "nothing runs after a usage error";
    }
}

// Input that cannot be read to its end, or that is not what its writer
// wrote, must never pass for a smaller input: a read error or a damaged cache
// fails its stage, naming the file and the reason, and nothing of the user's
// is replaced; a file of another system's line ends reads as it was meant.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/faults/fault_support.h"
#include "tests/support/programs.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;
using namespace fault_testing;
using testing_support::FileFingerprint;
using testing_support::ReadFile;
using testing_support::RunProgram;
using testing_support::WriteFile;

namespace {

// The sample is built afresh for each test, at the cost of a complete first run, so a test with
// several cases shares one and calls RestoreWork before each case. That call puts back the work
// folder alone, not the simulator's folder.
class DamagedInput : public ::testing::Test {
  protected:
    // velmora-cli in the sample's work folder, with the `nth` read(2) of
    // `file` failing with EIO.
    ProgramRun CliFailingRead(const fs::path& file, int nth,
                              const std::vector<std::string>& arguments) const {
        // With -P strace traces just the calls that touch `file`, so `when` counts the reads of
        // that file and the program's other reads go through.
        return RunCliTraced({"-P", file.string(), "-e", "trace=read", "-e",
                             "inject=read:error=EIO:when=" + std::to_string(nth)},
                            arguments, sample_.work(), sample_.prefix());
    }

    UsedSample sample_;
};

// Every line end of `file` in the work folder made a lone CR.
void MakeCarriageReturnsOnly(const fs::path& file) {
    std::string text = ReadFile(file);
    std::string converted;
    for (size_t i = 0; i < text.size(); ++i) {
        // The CR of a CR LF pair is skipped and its LF turned into a CR, so "a\r\nb" becomes
        // "a\rb". Converting the LF alone would give "a\r\rb", which reads as an extra empty line.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
        }
        converted.push_back(text[i] == '\n' ? '\r' : text[i]);
    }
    WriteFile(file, converted);
}

// The list with --save is for runs that are expected to fail; the test that compares complete runs
// passes --no-save instead.
const std::vector<std::string> kFromTheWorkFolder = {"--seed=1", "--quiet", "--scenery=cache",
                                                     "--traffic=files", "--save"};

}  // namespace

TEST_F(DamagedInput, AReadErrorFailsTheStageNamingTheFileAndChangesNothing) {
    if (!InjectionWorks()) {
        GTEST_SKIP() << "strace cannot follow the program here (no ptrace, or no strace)";
    }
    const fs::path work = sample_.work();
    const std::vector<std::string> fromTheSimulator = {"--seed=1", "--quiet", "--scenery=cache",
                                                       "--traffic=sim", "--no-save"};
    const struct {
        fs::path file;
        int nth;  // the read that fails: the 3rd is inside the file, the 2nd
                  // of a small file is the one that would find its end
        std::vector<std::string> arguments;
        // 3 when a stage fails. The system.reg case ends with 1 and an empty last line, since no
        // stage has printed anything by then.
        int exitCode;
        std::string lastStageLine;
        // Searched for anywhere in standard error. The doubled backslashes stand for a backslash
        // and an n as the program prints them: a message of several paragraphs stays on one line
        // of output.
        std::string error;
    } cases[] = {
        {work / "FlightPlans.txt", 3, kFromTheWorkFolder, 3, "Traffic: Import Failed",
         "Velmora: error: Cannot read FlightPlans.txt: Input/output error. Import has failed."},
        {work / "Aircraft.txt", 2, kFromTheWorkFolder, 3, "Traffic: Import Failed",
         "Velmora: error: Cannot read Aircraft.txt: Input/output error. Import has failed."},
        {work / "sccache.txt", 3, kFromTheWorkFolder, 3, "Scenery: Not imported",
         "Orvandel: warning: Cache file is not yet present, or is not valid. Import "
         "first\\n\\nCannot read sccache.txt: Input/output error. Import from FS rebuilds "
         "sccache.txt."},
        {work / "air_class.cfg", 2, kFromTheWorkFolder, 3, "Aircraft: Import failed.",
         "Velmora: error: Cannot read air_class.cfg: Input/output error. Import has failed."},
        {work / "air_nat.cfg", 2, kFromTheWorkFolder, 3, "Scenery: Not Inmported.",
         "Velmora: error: Cannot read air_nat.cfg: Input/output error."},
        {work / "tools.cfg", 2, fromTheSimulator, 3, "Traffic: Import Failed",
         "Velmora: error: Cannot read tools.cfg: Input/output error."},
        {sample_.prefix() / "system.reg", 1, kFromTheWorkFolder, 1, "",
         "Velmora: error: Cannot find FS2002 root folder (2)\\n\\nCannot read " +
             (sample_.prefix() / "system.reg").string() + ": Input/output error."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        sample_.RestoreWork();
        // Written after RestoreWork, which would undo it, and before the snapshot, so that the
        // file counts as part of the state to be kept.
        if (c.file.filename() == "tools.cfg") {
            WriteFile(c.file, "; the carried tools\r\n");
        }
        const FolderSnapshot before = Snapshot(work);
        const FolderSnapshot simulator = Snapshot(sample_.root());

        const ProgramRun run = CliFailingRead(c.file, c.nth, c.arguments);

        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_EQ(LastLine(run.out), c.lastStageLine) << run.out;
        EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
        // The report is not filtered out here: the saved work folder has none, so one written by
        // the failed run would show up as "report.txt is new".
        EXPECT_EQ(Differences(before, Snapshot(work)), std::vector<std::string>{});
        EXPECT_EQ(Differences(simulator, Snapshot(sample_.root())), std::vector<std::string>{});
    }
}

TEST_F(DamagedInput, ACacheThatIsNotWholeIsRefusedAndKept) {
    const fs::path cache = sample_.work() / "sccache.txt";
    const std::string whole = ReadFile(cache);
    char lowerCount[16];
    // The first eight characters of the cache are its record count, padded with zeros. A count of
    // 00001234 becomes 00001233 while the records stay, so the file holds one more than it
    // announces.
    std::snprintf(lowerCount, sizeof lowerCount, "%08d", std::stoi(whole.substr(0, 8)) - 1);
    const struct {
        const char* what;
        // The first case keeps everything up to the last line end that starts at or before the
        // middle: of the 12 characters "aa\r\nbb\r\ncc\r\n" the search from 6 finds the second
        // line end and 8 characters remain. Every line left is whole, so the count alone gives the
        // loss away. Dropping 5 characters in the second case takes the final CR LF and the end of
        // the last record.
        std::string damaged;
        std::string reason;
    } cases[] = {
        {"cut at a line end", whole.substr(0, whole.rfind("\r\n", whole.size() / 2) + 2),
         "it holds "},
        {"cut in a line", whole.substr(0, whole.size() - 5), "its last line has no line end"},
        {"a count too low", lowerCount + whole.substr(8),
         "it holds more records than its first line"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sample_.RestoreWork();
        WriteFile(cache, c.damaged);
        // Taken after the damage, so the comparison below also demands that the damaged cache is
        // left byte for byte as it was.
        const FolderSnapshot work = Snapshot(sample_.work());

        const ProgramRun run = sample_.Cli(kFromTheWorkFolder);

        EXPECT_EQ(run.exitCode, 3) << run.err;
        EXPECT_EQ(LastLine(run.out), "Scenery: Not imported") << run.out;
        EXPECT_NE(run.err.find("Orvandel: warning: Cache file is not yet present, or is not valid. "
                               "Import first\\n\\nsccache.txt is not whole: " +
                               c.reason),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(Differences(work, Snapshot(sample_.work())), std::vector<std::string>{});
    }
}

// Lone CRs read as the CR LF of the file they replace: the same stages give
// the same counts, and the generation the same report.
TEST_F(DamagedInput, FilesWithLoneCarriageReturnsReadAsTheirCrLfOriginals) {
    const std::vector<std::string> arguments = {"--seed=1", "--quiet", "--scenery=cache",
                                                "--traffic=files", "--no-save"};
    const ProgramRun original = sample_.Cli(arguments);
    ASSERT_EQ(original.exitCode, 0) << original.err;
    // Fingerprinted before the loop, because RestoreWork removes the report. The runs share one
    // seed, so equal input must give an equal report.
    const std::string report = FileFingerprint(sample_.work() / "report.txt");
    // One file is converted at a time, so a failure points at the reader of that file.
    for (const char* file :
         {"Aircraft.txt", "FlightPlans.txt", "sccache.txt", "air_class.cfg", "air_nat.cfg"}) {
        SCOPED_TRACE(file);
        sample_.RestoreWork();
        MakeCarriageReturnsOnly(sample_.work() / file);

        const ProgramRun run = sample_.Cli(arguments);

        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, original.out);
        EXPECT_EQ(FileFingerprint(sample_.work() / "report.txt"), report);
    }
}

// Without a single airline every flight would go to general aviation.
TEST_F(DamagedInput, ANationalityTableWithoutAirlinesStopsTheGeneration) {
    // No text at all, text without an entry, and a line that still names no airline must all be
    // refused alike.
    for (const std::string& table :
         {std::string(), std::string("; only a comment\r\n\r\n"), std::string("GLOBAL/\r\n")}) {
        SCOPED_TRACE(table);
        sample_.RestoreWork();
        WriteFile(sample_.work() / "air_nat.cfg", table);
        const FolderSnapshot work = Snapshot(sample_.work());

        const ProgramRun run = sample_.Cli(kFromTheWorkFolder);

        EXPECT_EQ(run.exitCode, 3) << run.err;
        EXPECT_EQ(run.out.find("Generation: "), std::string::npos) << run.out;
        const std::vector<std::string> boxes = ErrorBoxes(run.err);
        ASSERT_EQ(boxes.size(), 1u) << run.err;
        // rfind with position 0 can match at the start alone, which makes this a test of the
        // message's beginning.
        EXPECT_EQ(boxes[0].rfind("air_nat.cfg lists no airline", 0), 0u) << boxes[0];
        EXPECT_EQ(Differences(work, Snapshot(sample_.work())), std::vector<std::string>{});
    }
}

// Every file the program writes, in a folder that cannot take it: made
// read-only, or on a disk that is full. Each run must end with the message of
// the step that failed and leave every file the user had as it was.

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "tests/faults/fault_support.h"

namespace fs = std::filesystem;
using namespace fault_testing;
using testing_support::TempDir;

namespace {

enum class Place { Work, Aircraft, Atc, Elsewhere };

struct WriteFailure {
    const char* file;
    // The folder that cannot take the file.
    Place place = Place::Work;
    // Work files moved to the folder "elsewhere", each with a link to it left
    // in its place (a name not there gets a link to where it would be).
    std::vector<const char*> linkedElsewhere = {};
    // Removed from the constrained folder first.
    std::vector<const char*> removed = {};
    // Bytes left free on a full disk.
    std::size_t room = 0;
    std::vector<std::string> arguments = {};
    int exitCode = 3;
    std::string lastStageLine;     // the start of standard output's last line
    std::string errorBox;          // the start of the one error box
    std::string errorDetail = "";  // what the box must also say, if anything
};

const std::vector<std::string> kCacheAndTextFiles = {"--scenery=cache", "--traffic=files"};

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The report is the run's own, started afresh by every run.
class WriteFailures : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!PrivateMountsWork()) {
            GTEST_SKIP() << "no private mount namespace with a tmpfs here (needs root): a "
                            "read-only folder or a full disk cannot be made for the superuser";
        }
    }

    fs::path Folder(Place place, const TempDir& elsewhere) const {
        switch (place) {
            case Place::Work:
                return sample_.work();
            case Place::Aircraft:
                return sample_.aircraftFolder();
            case Place::Atc:
                return sample_.trafficFolder().parent_path();
            case Place::Elsewhere:
                break;
        }
        return elsewhere.path();
    }

    void Check(Constraint constraint, const WriteFailure& c) {
        SCOPED_TRACE(c.file);
        sample_.RestoreWork();
        TempDir elsewhere;
        for (const char* name : c.linkedElsewhere) {
            if (fs::exists(sample_.work() / name)) {
                fs::rename(sample_.work() / name, elsewhere / name);
            }
            fs::create_symlink(elsewhere / name, sample_.work() / name);
        }
        const fs::path folder = Folder(c.place, elsewhere);
        std::vector<std::string> removedBytes;
        for (const char* name : c.removed) {
            removedBytes.push_back(testing_support::ReadFile(folder / name));
            fs::remove(folder / name);
        }
        const FolderSnapshot work = Snapshot(sample_.work());
        const FolderSnapshot other = Snapshot(elsewhere.path());
        const FolderSnapshot constrained = Snapshot(folder);

        TempDir after;
        const ProgramRun run =
            RunCliConstrained(constraint, folder, c.room, after.path(), sample_.work(),
                              sample_.prefix(), Join({"--seed=1", "--quiet"}, c.arguments));

        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_TRUE(LastLine(run.out).starts_with(c.lastStageLine)) << run.out;
        const std::vector<std::string> boxes = ErrorBoxes(run.err);
        EXPECT_EQ(boxes.size(), 1u) << run.err;
        if (!boxes.empty()) {
            EXPECT_TRUE(boxes[0].starts_with(c.errorBox)) << boxes[0];
            EXPECT_NE(boxes[0].find(c.errorDetail), std::string::npos) << boxes[0];
        }

        EXPECT_EQ(Differences(WithoutReport(constrained), WithoutReport(Snapshot(after.path()))),
                  std::vector<std::string>{});
        if (c.place != Place::Work) {
            EXPECT_EQ(Differences(WithoutReport(work), WithoutReport(Snapshot(sample_.work()))),
                      std::vector<std::string>{});
        }
        if (c.place != Place::Elsewhere) {
            EXPECT_EQ(Differences(WithoutReport(other), WithoutReport(Snapshot(elsewhere.path()))),
                      std::vector<std::string>{});
        }
        for (size_t i = 0; i < c.removed.size(); ++i) {
            testing_support::WriteFile(folder / c.removed[i], removedBytes[i]);
        }
    }

    UsedSample sample_;
};

}  // namespace

TEST_F(WriteFailures, AReadOnlyFolderEndsEachWriteWithItsMessage) {
    const WriteFailure cases[] = {
        // The earlier cache, kept elsewhere, must not become a cache of nothing.
        {.file = "temp.sca, by the disassembler",
         .linkedElsewhere = {"sccache.txt"},
         .lastStageLine = "Scenery: Not Inmported.",
         .errorBox = "The disassembler failed on C:\\FS2002\\SCENEDB\\AFDFILES\\SCENERY\\",
         .errorDetail = "it could not write temp.sca in the working folder"},
        {.file = "sccache.txt",
         .place = Place::Elsewhere,
         .linkedElsewhere = {"sccache.txt"},
         .lastStageLine = "Scenery: Import completed. 4838 airports",
         .errorBox = "Import failed."},
        // The earlier files cannot even be set aside, so nothing runs.
        {.file = "Aircraft.txt and FlightPlans.txt, by the decompiler",
         .arguments = {"--scenery=cache"},
         .lastStageLine = "Traffic: Import Failed",
         .errorBox = "The traffic text files of the working folder could not be kept safe while "
                     "the decompiler runs: the files cannot be set aside",
         .errorDetail = "Import has failed, and nothing was changed."},
        // Without it the first compile would replace the only copy of the
        // original traffic.
        {.file = "BACKUP_TRAFFIC.BGL, by the first import",
         .place = Place::Atc,
         .removed = {"BACKUP_TRAFFIC.BGL"},
         .arguments = {"--scenery=cache"},
         .lastStageLine = "Traffic: Import Failed",
         .errorBox = "The simulator's traffic file could not be backed up as "
                     "C:\\FS2002\\SCENEDB\\ATC\\BACKUP_TRAFFIC.BGL: ",
         .errorDetail = "Import has failed."},
        {.file = "report.txt",
         .arguments = kCacheAndTextFiles,
         .lastStageLine = "Traffic: Loaded ",
         .errorBox = "Cannot create report.txt."},
        {.file = "Aircraft.txt",
         .linkedElsewhere = {"report.txt"},
         .arguments = kCacheAndTextFiles,
         .exitCode = 1,
         .lastStageLine = "Generation: Generation complete.",
         .errorBox = "Cannot aircraft.txt"},
        // Aircraft.txt could be written, but the two files go together.
        {.file = "FlightPlans.txt",
         .linkedElsewhere = {"report.txt", "Aircraft.txt"},
         .arguments = kCacheAndTextFiles,
         .exitCode = 1,
         .lastStageLine = "Generation: Generation complete.",
         .errorBox = "Cannot find flightplans.txt"},
        {.file = "airlines.cfg",
         .place = Place::Aircraft,
         .arguments = {"--write-airlines", "--no-save"},
         .lastStageLine = "Aircraft: Import succeeded.",
         .errorBox = "Could not open airlines.cfg for writing. The file might be read-only."},
        {.file = "airlines.cfg, where there was none",
         .place = Place::Aircraft,
         .removed = {"airlines.cfg"},
         .arguments = {"--write-airlines", "--no-save"},
         .lastStageLine = "Aircraft: Import succeeded.",
         .errorBox = "Could not open airlines.cfg for writing. The file might be read-only."},
    };
    for (const WriteFailure& c : cases) {
        Check(Constraint::ReadOnly, c);
    }
}

TEST_F(WriteFailures, AFullDiskEndsEachWriteWithItsMessage) {
    const WriteFailure cases[] = {
        // Room for the small cache of the one small airport file, which a
        // failed import must not put in place of the full one.
        {.file = "temp.sca, by the disassembler",
         .room = 16384,
         .lastStageLine = "Scenery: Not Inmported.",
         .errorBox = "The disassembler failed on C:\\FS2002\\SCENEDB\\AFDFILES\\SCENERY\\",
         .errorDetail = "it could not write temp.sca in the working folder"},
        {.file = "sccache.txt",
         .place = Place::Elsewhere,
         .linkedElsewhere = {"sccache.txt"},
         .lastStageLine = "Scenery: Import completed. 4838 airports",
         .errorBox = "Import failed."},
        // The decompiler removes the text files of an earlier run first, so
        // with them the disk would have room for its own. The room is for the
        // record of what the import sets aside.
        {.file = "Aircraft.txt and FlightPlans.txt, by the decompiler, where there were none",
         .removed = {"Aircraft.txt", "FlightPlans.txt", "Airports.txt"},
         .room = 4096,
         .arguments = {"--scenery=cache"},
         .lastStageLine = "Traffic: Import Failed",
         .errorBox = "Cannot find the files after decompilation. Import has failed."},
        {.file = "report.txt",
         .arguments = Join(kCacheAndTextFiles, {"--no-save"}),
         .lastStageLine = "Traffic: Loaded ",
         .errorBox =
             "Cannot write report.txt, so the generation was stopped and nothing was generated."},
        {.file = "Aircraft.txt",
         .linkedElsewhere = {"report.txt"},
         .arguments = kCacheAndTextFiles,
         .exitCode = 1,
         .lastStageLine = "Generation: Generation complete.",
         .errorBox = "Cannot aircraft.txt"},
        // Room for the new Aircraft.txt only: it must not replace the old one
        // that goes with the old plans.
        {.file = "FlightPlans.txt",
         .linkedElsewhere = {"report.txt"},
         .room = 32768,
         .arguments = kCacheAndTextFiles,
         .exitCode = 1,
         .lastStageLine = "Generation: Generation complete.",
         .errorBox = "Cannot find flightplans.txt"},
        {.file = "airlines.cfg",
         .place = Place::Aircraft,
         .arguments = {"--write-airlines", "--no-save"},
         .lastStageLine = "Aircraft: Import succeeded.",
         // The simulator's own list is kept first, so that copy is what fails.
         .errorBox = "The simulator's own airlines.cfg could not be kept as "
                     "C:\\FS2002\\AIRCRAFT\\BACKUP_airlines.cfg: cannot write ",
         .errorDetail = "No space left on device. airlines.cfg was not changed."},
    };
    for (const WriteFailure& c : cases) {
        Check(Constraint::Full, c);
    }
}

namespace {

// Sets the immutable attribute of a file for the life of the guard, where
// the file system has it: then not even the superuser may replace the file.
class ImmutableFile {
  public:
    explicit ImmutableFile(const fs::path& file) : file_(file) { set_ = Change(true); }
    ~ImmutableFile() {
        if (set_) {
            Change(false);
        }
    }
    bool set() const { return set_; }

  private:
    bool Change(bool on) {
        const int fd = open(file_.c_str(), O_RDONLY | O_CLOEXEC);
        int flags = 0;
        bool changed = fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        changed = changed && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        if (fd >= 0) {
            close(fd);
        }
        return changed;
    }

    fs::path file_;
    bool set_ = false;
};

}  // namespace

TEST_F(WriteFailures, ATrafficFileThatCannotBeReplacedFailsTheCompileAndStaysWhole) {
    const std::vector<std::string> compile = {"--seed=2", "--quiet", "--scenery=cache",
                                              "--traffic=files", "--compile"};
    const fs::path folder = sample_.trafficFolder();
    const FolderSnapshot before = Snapshot(folder);
    const struct {
        const char* what;
        std::optional<Constraint> constraint;  // none: the file itself is immutable
        const char* compilerSaid;              // the end of its last line
    } cases[] = {
        {"its folder read-only", Constraint::ReadOnly, ": Read-only file system"},
        {"its folder on a full disk", Constraint::Full, ": No space left on device"},
        {"the file immutable", std::nullopt, ": Operation not permitted"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sample_.RestoreWork();
        ProgramRun run;
        TempDir after;
        if (!c.constraint) {
            ImmutableFile immutable(sample_.trafficFile());
            if (!immutable.set()) {
                std::cout << "not tried: " << c.what << ", as this file system has no immutable "
                          << "attribute\n";
                continue;
            }
            run = sample_.Cli(compile);
            fs::copy(folder, after.path(), fs::copy_options::recursive);
        } else {
            run = RunCliConstrained(*c.constraint, folder, 0, after.path(), sample_.work(),
                                    sample_.prefix(), compile);
        }
        EXPECT_EQ(run.exitCode, 3) << run.err;
        EXPECT_EQ(LastLine(run.out), "Generation: Generation complete. 2000 plans generated.");
        // The batch program's console is hidden for the compiler: the box
        // carries the compiler's reason, its lines joined by an escaped newline.
        const std::vector<std::string> boxes = ErrorBoxes(run.err);
        ASSERT_EQ(boxes.size(), 1u) << run.err;
        EXPECT_TRUE(
            boxes[0].starts_with("The compilation failed, so the simulator's traffic was "
                                 "not changed. The traffic compiler ended with status 1; "
                                 "its last lines:\\ntcompiler: "))
            << boxes[0];
        EXPECT_TRUE(
            boxes[0].ends_with(std::string(c.compilerSaid) + "; the traffic file was not changed"))
            << boxes[0];
        EXPECT_EQ(Differences(before, Snapshot(after.path())), std::vector<std::string>{});
        EXPECT_EQ(Differences(before, Snapshot(folder)), std::vector<std::string>{});
    }

    // Where it can be replaced, the same run does replace it.
    sample_.RestoreWork();
    const ProgramRun run = sample_.Cli(compile);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Differences(before, Snapshot(folder)),
              std::vector<std::string>{"TRAFFIC.BGL changed"});
}

// The copies of the traffic file beside its folder: a compile that cannot keep
// the one it replaces compiles nothing, and a copy that cannot be put back
// leaves the traffic file as it was.
TEST_F(WriteFailures, TheTrafficCopiesChangeNothingWhereTheyCannotBeWritten) {
    const fs::path atc = sample_.trafficFolder().parent_path();
    const std::vector<std::string> compile = {"--seed=2", "--quiet", "--scenery=cache",
                                              "--traffic=files", "--compile"};
    // What a compile left in place of the original, which a restore replaces.
    testing_support::WriteFile(sample_.trafficFile(), "the traffic of a compile");
    const struct {
        const char* what;
        Constraint constraint;
        fs::path folder;
        std::vector<std::string> arguments;
        std::string lastLine;
        std::string errorBox;
        std::string errorDetail;
        // Refused before the text files were saved, as a read-only folder
        // shows before anything is written.
        bool refusedBeforeSaving = false;
    } cases[] = {
        {"a compile, its copy's folder read-only", Constraint::ReadOnly, atc, compile,
         "Generation: Generation complete. 2000 plans generated.",
         "The simulator's traffic file could not be kept as "
         "C:\\FS2002\\SCENEDB\\ATC\\PREVIOUS_TRAFFIC.BGL: ",
         "The compilation failed, so the simulator's traffic was not changed.", true},
        {"a compile, its copy's folder on a full disk", Constraint::Full, atc, compile,
         "Generation: Generation complete. 2000 plans generated.",
         "The simulator's traffic file could not be kept as "
         "C:\\FS2002\\SCENEDB\\ATC\\PREVIOUS_TRAFFIC.BGL: ",
         "No space left on device"},
        {"a restore, the traffic folder read-only",
         Constraint::ReadOnly,
         sample_.trafficFolder(),
         {"--restore=original"},
         "",
         "The original traffic could not be restored as "
         "C:\\FS2002\\SCENEDB\\ATC\\SCENERY\\TRAFFIC.BGL: ",
         "The simulator's traffic was not changed."},
        {"a restore, the traffic folder on a full disk",
         Constraint::Full,
         sample_.trafficFolder(),
         {"--restore=original"},
         "",
         "The original traffic could not be restored as "
         "C:\\FS2002\\SCENEDB\\ATC\\SCENERY\\TRAFFIC.BGL: ",
         "No space left on device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sample_.RestoreWork();
        const FolderSnapshot before = Snapshot(atc);
        const FolderSnapshot work = WithoutReport(Snapshot(sample_.work()));
        TempDir after;
        const ProgramRun run = RunCliConstrained(c.constraint, c.folder, 0, after.path(),
                                                 sample_.work(), sample_.prefix(), c.arguments);
        EXPECT_EQ(run.exitCode, 3) << run.err;
        EXPECT_EQ(LastLine(run.out), c.lastLine);
        const std::vector<std::string> boxes = ErrorBoxes(run.err);
        ASSERT_EQ(boxes.size(), 1u) << run.err;
        EXPECT_TRUE(boxes[0].starts_with(c.errorBox)) << boxes[0];
        EXPECT_NE(boxes[0].find(c.errorDetail), std::string::npos) << boxes[0];
        EXPECT_EQ(Differences(before, Snapshot(atc)), std::vector<std::string>{});
        EXPECT_EQ(Differences(Snapshot(c.folder), Snapshot(after.path())),
                  std::vector<std::string>{});
        if (c.refusedBeforeSaving) {
            EXPECT_EQ(Differences(work, WithoutReport(Snapshot(sample_.work()))),
                      std::vector<std::string>{});
        }
    }
}

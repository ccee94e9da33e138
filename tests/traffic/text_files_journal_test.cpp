#include "traffic/text_files_journal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/test_support.h"

using namespace testing_support;
namespace fs = std::filesystem;

// What the next run does with what a run that was killed left but cannot be
// sure of; the kills themselves are in tests/faults/text_file_pair_test.cpp.
// The record's names are of the folder it is in, wherever the process is.
TEST(RecoverTextFiles, RefusesARecordItDidNotWriteAndTakesBackUnrecordedSetAsideFiles) {
    const struct {
        const char* what;
        const char* record;  // nullptr: none
        bool recovered;
        std::string aircraft;  // Aircraft.txt afterwards
    } cases[] = {
        {"a damaged record", "velmora text files 1\nsave\nfile Aircraft.txt\n", false, "new"},
        {"another program's record", "something else\n", false, "new"},
        {"an unfinished import's record", "velmora text files 1\nimport\naside Aircraft.txt\n",
         true, "user's"},
        // An earlier version kept no record, and took its set-aside files back.
        {"no record", nullptr, true, "user's"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir folder;
        WriteFile(folder / "Aircraft.txt", "new");
        WriteFile(folder / "Aircraft.txt.before-import", "user's");
        if (c.record) {
            WriteFile(folder / kTextFilesRecordName, c.record);
        }
        std::string error;
        EXPECT_EQ(RecoverTextFiles(WorkingFolder(folder.path()), error), c.recovered);
        EXPECT_EQ(ReadFile(folder / "Aircraft.txt"), c.aircraft);
        if (!c.recovered) {
            EXPECT_NE(error.find(kTextFilesRecordName), std::string::npos) << error;
            EXPECT_EQ(ReadFile(folder / kTextFilesRecordName), c.record);
        }
    }
}

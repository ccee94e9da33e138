/*
 * Tests how the working folder is chosen, filled and named. The environment decides where it lies
 * by default, SeedWorkingFolder makes it and copies in the default rule files, and AbsoluteFolder
 * turns a folder named by the user into a full path. The tests work in temporary folders and
 * compare copies with the resource files by content.
 */
#include "simulator/working_folder.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/test_support.h"

namespace fs = std::filesystem;
using namespace testing_support;

namespace {

const fs::path& kResources = testing_support::kResourceFolder;

}  // namespace

TEST(DefaultWorkingFolder, FollowsTheXdgRules) {
    // Pinned so that the fallback below the home folder is the same on every machine.
    ScopedEnv home("HOME", "/home/pilot");
    const struct {
        std::optional<std::string> dataHome;
        fs::path folder;
    } cases[] = {
        {"/data/pilot", "/data/pilot/velmora"},
        {std::nullopt, "/home/pilot/.local/share/velmora"},
        {"", "/home/pilot/.local/share/velmora"},
        // The rules have a relative path ignored rather than taken from
        // wherever the program happens to start.
        {"data/pilot", "/home/pilot/.local/share/velmora"},
    };
    for (const auto& c : cases) {
        // Set anew for each case; nullopt stands for a variable that is not set, which differs
        // from one set to an empty text.
        ScopedEnv xdg("XDG_DATA_HOME", c.dataHome);
        EXPECT_EQ(DefaultWorkingFolder(), c.folder) << c.dataHome.value_or("(unset)");
    }
}

// The build tree holds the defaults where an install does, beside bin/.
TEST(DefaultRuleFolder, HoldsTheDefaultRuleFiles) {
    for (const char* name : kDefaultRuleFiles) {
        EXPECT_EQ(ReadFile(DefaultRuleFolder() / name), ReadFile(kResources / name)) << name;
    }
}

// Neither parent exists beforehand, so all three levels are made by the call, and each has to get
// mode 0700, not just the last.
TEST(SeedWorkingFolder, MakesTheFolderOwnerOnlyAndGivesItTheDefaults) {
    TempDir temp;
    const fs::path folder = temp / "a" / "b" / "velmora";
    std::string error;
    ASSERT_TRUE(SeedWorkingFolder(folder, kResources, error)) << error;
    for (const fs::path& made : {temp / "a", temp / "a" / "b", folder}) {
        EXPECT_EQ(testing_support::FileMode(made), 0700u) << made;
    }
    for (const char* name : kDefaultRuleFiles) {
        EXPECT_EQ(ReadFile(folder / name), ReadFile(kResources / name)) << name;
    }
}

// The folder starts with one file of the user's and one link; only the default that has no entry
// yet may be added.
TEST(SeedWorkingFolder, NeverWritesOverWhatIsThere) {
    TempDir temp;
    const fs::path folder = temp / "velmora";
    fs::create_directory(folder);
    // Differs from the 0700 a newly made folder gets, so a reset of the rights would show.
    fs::permissions(folder, fs::perms(0750));
    WriteFile(folder / "air_class.cfg", "[Mine]\n");
    // A dangling link is the user's too; following it would create its target.
    fs::create_symlink(temp / "elsewhere.cfg", folder / "air_nat.cfg");
    std::string error;
    ASSERT_TRUE(SeedWorkingFolder(folder, kResources, error)) << error;
    EXPECT_EQ(ReadFile(folder / "air_class.cfg"), "[Mine]\n");
    EXPECT_TRUE(fs::is_symlink(folder / "air_nat.cfg"));
    EXPECT_FALSE(fs::exists(temp / "elsewhere.cfg"));
    EXPECT_EQ(ReadFile(folder / "tools.cfg"), ReadFile(kResources / "tools.cfg"));
    EXPECT_EQ(testing_support::FileMode(folder), 0750u)
        << "a folder that was there keeps its rights";
    // The user's file, the link and the added tools.cfg make three; a fourth entry would be a
    // leftover.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 3)
        << "no temporary file left behind";
}

TEST(SeedWorkingFolder, MissingDefaultsAreSkippedAndAFolderThatCannotBeMadeFails) {
    TempDir temp;
    WriteFile(temp / "defaults" / "air_class.cfg", "[Jet]\n");
    std::string error;
    ASSERT_TRUE(SeedWorkingFolder(temp / "work", temp / "defaults", error)) << error;
    EXPECT_EQ(ReadFile(temp / "work" / "air_class.cfg"), "[Jet]\n");
    // A default missing from the source is left out without failing the call.
    EXPECT_FALSE(fs::exists(temp / "work" / "air_nat.cfg"));

    // A regular file stands where a parent folder is needed, so the folder cannot be made, whoever
    // runs the test.
    WriteFile(temp / "file", "");
    EXPECT_FALSE(SeedWorkingFolder(temp / "file" / "work", kResources, error));
    EXPECT_EQ(error, "cannot make " + (temp / "file" / "work").string() + ": Not a directory");
}

// Dots, ".." and a trailing slash are gone from the result, while the root keeps its one slash.
// The folder "a" does not exist, so "./a/../prefix/" has to be worked out from the text of the
// path alone.
TEST(AbsoluteFolder, IsTakenFromTheCurrentFolderWithoutSteps) {
    TempDir temp;
    ScopedCurrentDir inTemp(temp.path());
    const struct {
        fs::path named;
        fs::path absolute;
    } cases[] = {
        {"prefix", temp / "prefix"},
        {"./a/../prefix/", temp / "prefix"},
        {"/srv/wine/./fs2002/", "/srv/wine/fs2002"},
        {"/", "/"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AbsoluteFolder(c.named), c.absolute) << c.named;
    }
}

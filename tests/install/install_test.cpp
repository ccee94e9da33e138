// The install rules, run for real into a staging folder (DESTDIR), as a
// packager runs them.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "tests/install/install_files.h"
#include "tests/support/programs.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;
using install_testing::Below;
using install_testing::ExpectedFiles;
using install_testing::FilesBelow;
using testing_support::ProgramRun;
using testing_support::ReadFile;
using testing_support::RunProgram;
using testing_support::ScopedEnv;
using testing_support::TempDir;
using testing_support::TextLines;

namespace {

const fs::path& kResources = testing_support::kResourceFolder;

// `cmake --install` of the build tree with the default prefix, below a
// staging folder of its own.
struct StagedInstall {
    // Declared before the run because the constructor needs the folder both for DESTDIR and as an
    // argument of the install command.
    TempDir stage;
    ProgramRun run;

    StagedInstall() {
        // cmake reads DESTDIR from its environment, so it has to be set before the command starts.
        ScopedEnv destdir("DESTDIR", stage.path().string());
        run =
            RunProgram(VELMORA_CMAKE, {"--install", VELMORA_BUILD_DIR}, stage.path(), std::nullopt);
    }
    // DESTDIR goes in front of the whole prefix, so with /usr/local a program lands in
    // usr/local/bin below the staging folder.
    fs::path prefix() const { return stage / "usr" / "local"; }
};

}  // namespace

TEST(Install, PutsTheProgramsAndTheirFilesInPlaceAndNothingElse) {
    const StagedInstall install;
    ASSERT_EQ(install.run.exitCode, 0) << install.run.out << install.run.err;
    // The listing starts at the staging folder and not at the prefix, so a file that lands outside
    // usr/local fails the test too.
    EXPECT_EQ(FilesBelow(install.stage.path()), Below("usr/local/", ExpectedFiles()));

    for (const char* program : {"velmora", "velmora-cli"}) {
        const fs::perms perms = fs::status(install.prefix() / "bin" / program).permissions();
        // Users other than the owner must be able to start what an administrator installs.
        EXPECT_NE(perms & fs::perms::others_exec, fs::perms::none) << program;
    }
    for (const char* name : {"air_class.cfg", "air_nat.cfg", "tools.cfg"}) {
        EXPECT_EQ(ReadFile(install.prefix() / "share" / "velmora" / name),
                  ReadFile(kResources / name))
            << name;
    }
    EXPECT_EQ(ReadFile(install.prefix() / "share" / "velmora" / "airports.csv"),
              ReadFile(fs::path(VELMORA_SOURCE_DIR) / "data" / "airports.csv"));
    // Comparing the bytes shows that the picture in the 48x48 folder is the one of that size,
    // which the path set cannot tell.
    EXPECT_EQ(ReadFile(install.prefix() / "share/icons/hicolor/48x48/apps/velmora.png"),
              ReadFile(kResources / "velmora_48.png"));
}

// The menu finds the program and its icon by the names the entry gives.
TEST(Install, TheDesktopEntryIsValidAndNamesWhatIsInstalled) {
    const StagedInstall install;
    ASSERT_EQ(install.run.exitCode, 0) << install.run.err;
    const fs::path entry = install.prefix() / "share" / "applications" / "velmora.desktop";
    const ProgramRun validate = RunProgram("/usr/bin/desktop-file-validate", {entry.string()},
                                           install.stage.path(), std::nullopt);
    EXPECT_EQ(validate.exitCode, 0) << validate.out << validate.err;
    // A remark from the validator need not change its exit code, so both output streams must be
    // empty as well.
    EXPECT_EQ(validate.out + validate.err, "") << "not even a hint";

    std::map<std::string, std::string> keys;
    for (const std::string& line : TextLines(ReadFile(entry))) {
        // Splits at the first equals sign, so "Name=a=b" gives the key Name and the value "a=b".
        // Lines without one, such as the group header, are skipped, and a repeated key keeps its
        // last value.
        if (const size_t equals = line.find('='); equals != std::string::npos) {
            keys[line.substr(0, equals)] = line.substr(equals + 1);
        }
    }
    EXPECT_EQ(keys["Categories"], "Game;Simulation;");
    EXPECT_TRUE(fs::exists(install.prefix() / "bin" / keys["Exec"])) << keys["Exec"];
    EXPECT_TRUE(
        fs::exists(install.prefix() / "share/icons/hicolor/256x256/apps" / (keys["Icon"] + ".png")))
        << keys["Icon"];
    // operator[] makes an empty string for a key that is absent, so a missing key fails here just
    // as an empty value does.
    for (const char* key : {"Name", "Comment"}) {
        EXPECT_FALSE(keys[key].empty()) << key;
    }
}

// An installed program finds the defaults of a new working folder beside
// its own bin/ folder, not in the build tree it came from.
TEST(Install, TheInstalledProgramGivesANewFolderTheInstalledRuleFiles) {
    const StagedInstall install;
    ASSERT_EQ(install.run.exitCode, 0) << install.run.err;
    const fs::path installed = install.prefix() / "share" / "velmora" / "air_class.cfg";
    // The added line exists only in the installed copy, so finding it later proves which file the
    // program took its defaults from.
    const std::string marked = ReadFile(installed) + "; as installed\n";
    testing_support::WriteFile(installed, marked);

    // Three separate folders keep the program's data, its working folder and the prefix without a
    // simulator from being mistaken for one another.
    TempDir data, started, noSimulator;
    ScopedEnv xdg("XDG_DATA_HOME", data.path().string());
    const ProgramRun run = RunProgram((install.prefix() / "bin" / "velmora-cli").string(), {},
                                      started.path(), noSimulator.path());
    // Failure is the expected end of this run; the rule files must have been written all the same.
    EXPECT_EQ(run.exitCode, 1) << "no simulator in that prefix: " << run.err;
    EXPECT_EQ(ReadFile(data / "velmora" / "air_class.cfg"), marked);
}

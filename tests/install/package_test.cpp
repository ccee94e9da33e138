// The Debian package, built by CPack, looked into, and installed on this
// machine and removed again, as a user installs it.

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "tests/install/install_files.h"
#include "tests/support/programs.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;
using install_testing::Below;
using install_testing::ExpectedFiles;
using testing_support::ProgramRun;
using testing_support::ReadFile;
using testing_support::RunProgram;
using testing_support::ScopedEnv;
using testing_support::TempDir;
using testing_support::TextLines;

namespace {

// The files of a package by their paths, as `dpkg-deb --contents` lists
// them ("-rwxr-xr-x root/root 1484944 2024-01-01 10:12 ./usr/bin/velmora").
std::set<std::string> PackageFiles(const std::string& contents) {
    std::set<std::string> files;
    for (const std::string& line : TextLines(contents)) {
        // The path starts after " ./"; lines that begin with "d" are folders, which
        // ExpectedFiles() doesn't list either.
        const size_t path = line.find(" ./");
        if (path != std::string::npos && !line.starts_with("d")) {
            // For a link, the length stops before " -> " and its target. Otherwise find() gives
            // npos, the length stays huge after the subtraction, and substr() cuts it to the end
            // of the line.
            files.insert(line.substr(path + 3, line.find(" -> ") - path - 3));
        }
    }
    return files;
}

bool PackageInstalled() {
    TempDir here;
    const ProgramRun query = RunProgram("/usr/bin/dpkg-query", {"-W", "-f=${Status}", "velmora"},
                                        here.path(), std::nullopt);
    // A package that was removed but left its configuration behind still answers with exit code 0
    // and "deinstall ok config-files", so the status text must be looked at as well.
    return query.exitCode == 0 && query.out.find("ok installed") != std::string::npos;
}

}  // namespace

TEST(DebianPackage, BuildsInstallsRunsAndIsRemoved) {
    TempDir built;
    const ProgramRun cpack =
        RunProgram(VELMORA_CPACK,
                   {"-G", "DEB", "--config", VELMORA_BUILD_DIR "/CPackConfig.cmake", "-B",
                    built.path().string()},
                   built.path(), std::nullopt);
    ASSERT_EQ(cpack.exitCode, 0) << cpack.out << cpack.err;
    fs::path package;
    for (const auto& entry : fs::directory_iterator(built.path())) {
        // Picks the package by its extension, since CPack may leave its working folder beside it.
        if (entry.path().extension() == ".deb") {
            package = entry.path();
        }
    }
    ASSERT_FALSE(package.empty()) << cpack.out;
    // The literals join into one prefix. The closing underscore keeps a version 1.2 from matching
    // a package of version 1.20.
    EXPECT_TRUE(package.filename().string().starts_with("velmora_" VELMORA_VERSION "_")) << package;

    const ProgramRun info =
        RunProgram("/usr/bin/dpkg-deb", {"--info", package.string()}, built.path(), std::nullopt);
    ASSERT_EQ(info.exitCode, 0) << info.err;
    std::map<std::string, std::string> fields;
    for (const std::string& line : TextLines(info.out)) {
        // Control fields are printed with one leading space. In " Package: velmora" the colon is
        // at 8, so the key is the 7 characters from 1 and the value starts at 10.
        if (const size_t colon = line.find(": ");
            line.starts_with(" ") && colon != std::string::npos) {
            fields[line.substr(1, colon - 1)] = line.substr(colon + 2);
        }
    }
    EXPECT_EQ(fields["Package"], "velmora");
    EXPECT_EQ(fields["Version"], VELMORA_VERSION);
    // Found by dpkg-shlibdeps from what the programs link.
    for (const char* library : {"libc6 (", "libstdc++6 (", "libqt6widgets6 (", "libqt6core6 ("}) {
        // The " (" in each name asks for a version bound after the library, not just for its name.
        EXPECT_NE(fields["Depends"].find(library), std::string::npos) << fields["Depends"];
    }
    EXPECT_NE(fields["Recommends"].find("wine"), std::string::npos) << fields["Recommends"];
    // A hard dependency would keep the package from being installed where no wine package can be
    // had.
    EXPECT_EQ(fields["Depends"].find("wine"), std::string::npos) << "only recommended";

    const ProgramRun contents = RunProgram("/usr/bin/dpkg-deb", {"--contents", package.string()},
                                           built.path(), std::nullopt);
    ASSERT_EQ(contents.exitCode, 0) << contents.err;
    EXPECT_EQ(PackageFiles(contents.out), Below("usr/", ExpectedFiles()));

    // Everything above works for any user; from here on the test changes the machine itself.
    if (geteuid() != 0) {
        GTEST_SKIP() << "built and looked into; installing it needs root";
    }
    // Must come before the install: afterwards the test could not tell its own package from the
    // user's, and Removal would take the user's away.
    if (PackageInstalled()) {
        GTEST_SKIP() << "built and looked into; a velmora package is installed on this machine "
                        "already, and installing this one would replace it";
    }
    const ProgramRun install =
        RunProgram("/usr/bin/dpkg", {"-i", package.string()}, built.path(), std::nullopt);
    // Another dpkg run holding the database lock says nothing about this package, so it's a skip
    // and not a failure. It returns before Removal exists, so nothing is removed.
    if (install.exitCode != 0 && install.err.find("lock") != std::string::npos) {
        GTEST_SKIP() << "built and looked into; dpkg is busy: " << install.err;
    }
    // Removed whatever the checks below find.
    struct Removal {
        // Runs on every return below, including one from a failed ASSERT. That is why it's
        // declared before the install's exit code is checked: a half-done install is cleaned up
        // too. After the tested removal further down it runs a second time, and its result is
        // ignored. The folder member is still there while the destructor body runs.
        ~Removal() { RunProgram("/usr/bin/dpkg", {"-r", "velmora"}, folder.path(), std::nullopt); }
        TempDir folder;
    } removal;
    ASSERT_EQ(install.exitCode, 0) << install.out << install.err;

    TempDir started, data, noSimulator;
    const ProgramRun version =
        RunProgram("/usr/bin/velmora-cli", {"--version"}, started.path(), std::nullopt);
    EXPECT_EQ(version.exitCode, 0) << version.err;
    EXPECT_EQ(version.out, "velmora-cli " VELMORA_VERSION "\n");
    {
        // Points the data folder at an empty one for this block, so the run must create the rule
        // files and doesn't touch those of the user running the test.
        ScopedEnv xdg("XDG_DATA_HOME", data.path().string());
        const ProgramRun run =
            RunProgram("/usr/bin/velmora-cli", {}, started.path(), noSimulator.path());
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_EQ(ReadFile(data / "velmora" / "air_nat.cfg"),
                  ReadFile("/usr/share/velmora/air_nat.cfg"));
    }

    // Removes the package explicitly, because the exit code and what is left on the disk are
    // checked, which the destructor doesn't do.
    const ProgramRun remove =
        RunProgram("/usr/bin/dpkg", {"-r", "velmora"}, started.path(), std::nullopt);
    EXPECT_EQ(remove.exitCode, 0) << remove.out << remove.err;
    EXPECT_FALSE(PackageInstalled());
    // The shared folder must be gone as a whole, so a stray file left inside it would fail the
    // test.
    for (const char* gone : {"/usr/bin/velmora", "/usr/bin/velmora-cli", "/usr/share/velmora"}) {
        EXPECT_FALSE(fs::exists(gone)) << gone;
    }
}

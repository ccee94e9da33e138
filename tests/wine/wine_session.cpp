/*
 * Runs the one Wine prefix that the tests share, set up when Get() is first called and torn down
 * after the last test. The constructor boots the prefix, then registers the simulator, and leaves
 * the outcome in ready_, failed_ and reason_, which a test looks at before it uses the session.
 * SampleInPrefix refills the simulator folder inside that prefix, so two samples alive at once
 * would share one folder.
 */
#include "tests/wine/wine_session.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/wine/wine_programs.h"

namespace fs = std::filesystem;

namespace testing_support {

namespace {

// Global environments are torn down before main returns, so the server is killed while the session
// and its folder still exist.
class EndWineSession : public ::testing::Environment {
  public:
    void TearDown() override { WineSession::Get().End(); }
};

// GoogleTest takes ownership of the environment, so nothing here deletes it.
const auto* const registered = ::testing::AddGlobalTestEnvironment(new EndWineSession);

}  // namespace

WineSession& WineSession::Get() {
    static WineSession session;
    return session;
}

WineSession::WineSession() {
    const WinePrograms programs = FindWinePrograms();
    reason_ = programs.missing;
    if (!reason_.empty()) {
        return;
    }
    wine_ = programs.wine;
    wineserver_ = programs.wineserver;
    // No debug output, and no offer to install Mono or Gecko, which a
    // console tool never needs.
    setenv("WINEDEBUG", "-all", 1);
    setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1);
    // Failure is assumed until the last step is through, so both early returns below leave failed_
    // set. Missing programs returned before this line, which makes the tests skip instead of fail.
    failed_ = true;
    ProgramRun boot = RunWine({"wineboot", "--init"}, folder_.path());
    WaitForWine();
    if (boot.exitCode != 0 || !fs::exists(prefix() / "system.reg")) {
        reason_ = "wineboot could not make a prefix: " + boot.err;
        return;
    }
    ProgramRun reg =
        RunWine({"reg", "add", "HKLM\\Software\\Microsoft\\Microsoft Games\\Flight Simulator\\8.0",
                 "/v", "EXE Path", "/t", "REG_SZ", "/d", "C:\\FS2002", "/f", "/reg:32"},
                folder_.path());
    // The registry reaches system.reg, where the Linux side reads it, when
    // the server ends.
    WaitForWine();
    if (reg.exitCode != 0) {
        reason_ = "wine reg add failed: " + reg.out + reg.err;
        return;
    }
    failed_ = false;
    ready_ = true;
}

fs::path WineSession::windowsTool(const std::string& name, int bits) const {
    return WindowsTool(name, bits);
}

ProgramRun WineSession::RunWine(const std::vector<std::string>& arguments,
                                const fs::path& workFolder) const {
    return RunProgram(wine_.string(), arguments, workFolder, prefix());
}

void WineSession::WaitForWine() const {
    if (!wineserver_.empty()) {
        RunProgram(wineserver_.string(), {"-w"}, folder_.path(), prefix());
    }
}

void WineSession::End() {
    // With both flags false the programs were not found, and no server was started.
    if (ready_ || failed_) {
        RunProgram(wineserver_.string(), {"-k"}, folder_.path(), prefix());
        ready_ = false;
    }
}

SampleInPrefix::SampleInPrefix() {
    const fs::path root = WineSession::Get().simulatorRoot();
    // Copying without an overwrite option fails on files that already exist, so the last sample
    // has to go first.
    fs::remove_all(root);
    fs::copy(sample_.root(), root, fs::copy_options::recursive);
}

fs::path SampleInPrefix::trafficFile() const {
    return WineSession::Get().simulatorRoot() / "Scenedb" / "Atc" / "Scenery" / "TRAFFIC.BGL";
}

fs::path SampleInPrefix::backupFile() const {
    return WineSession::Get().simulatorRoot() / "Scenedb" / "Atc" / "BACKUP_TRAFFIC.BGL";
}

fs::path SampleInPrefix::afdFolder() const {
    return WineSession::Get().simulatorRoot() / "Scenedb" / "AFDFiles" / "scenery";
}

}  // namespace testing_support

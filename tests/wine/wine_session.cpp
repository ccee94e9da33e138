#include "tests/wine/wine_session.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>
#include <utility>

#include "simulator/wine_installation.h"

namespace fs = std::filesystem;

namespace testing_support {

namespace {

fs::path FindOnPath(const std::string& name) {
    if (name.find('/') != std::string::npos) {
        return access(name.c_str(), X_OK) == 0 ? fs::absolute(name) : fs::path();
    }
    const char* path = std::getenv("PATH");
    std::string_view folders = path ? path : "/usr/bin:/bin";
    while (!folders.empty()) {
        const size_t colon = folders.find(':');
        const fs::path candidate = fs::path(std::string(folders.substr(0, colon))) / name;
        if (access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        folders = colon == std::string_view::npos ? "" : folders.substr(colon + 1);
    }
    return {};
}

const fs::path kWindowsTools = fs::path(VELMORA_BIN_DIR) / "windows";
const fs::path kWindows32Tools = fs::path(VELMORA_BIN_DIR) / "windows32";

class EndWineSession : public ::testing::Environment {
  public:
    void TearDown() override { WineSession::Get().End(); }
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new EndWineSession);

}  // namespace

WineSession& WineSession::Get() {
    static WineSession session;
    return session;
}

WineSession::WineSession() {
    // As the program itself runs it: the wine that WINE names, else PATH's.
    wine_ = FindWineProgram().path;
    if (wine_.empty()) {
        reason_ =
            "Wine is not installed (no wine on PATH, WINE unset); scripts/install-deps.sh "
            "installs it";
        return;
    }
    wineserver_ = wine_.parent_path() / "wineserver";
    if (access(wineserver_.c_str(), X_OK) != 0) {
        wineserver_ = FindOnPath("wineserver");
    }
    if (FindWine32Support(wine_) == Wine32Support::No) {
        reason_ = "this Wine (" + wine_.string() +
                  ") runs no 32-bit programs; scripts/install-deps.sh installs wine32:i386";
        return;
    }
    for (const auto& [folder, package] : {std::pair{kWindowsTools, "g++-mingw-w64-x86-64"},
                                          {kWindows32Tools, "g++-mingw-w64-i686"}}) {
        for (const char* tool : {"scdis.exe", "tcompiler.exe", "tdecompiler.exe"}) {
            if (!fs::exists(folder / tool)) {
                reason_ = "the Windows tools were not built into " + folder.string() +
                          ": the build found no MinGW-w64 cross compiler for them "
                          "(scripts/install-deps.sh installs " +
                          package + ")";
                return;
            }
        }
    }
    // No debug output, and no offer to install Mono or Gecko, which a
    // console tool never needs.
    setenv("WINEDEBUG", "-all", 1);
    setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1);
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
    return (bits == 32 ? kWindows32Tools : kWindowsTools) / name;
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
    if (ready_ || failed_) {
        RunProgram(wineserver_.string(), {"-k"}, folder_.path(), prefix());
        ready_ = false;
    }
}

SampleInPrefix::SampleInPrefix() {
    const fs::path root = WineSession::Get().simulatorRoot();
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

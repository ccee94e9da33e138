/*
 * Probes the machine for what the Wine tests need, then serves their runs: it gives the paths of
 * the Windows builds, copies them into a prefix and ends that prefix's Wine. The probe goes from
 * Wine to its 32-bit support to the built tools and returns at the first gap, so `missing` tells
 * one cause at a time. The paths found up to then stay filled in.
 */
#include "tests/wine/wine_programs.h"

#include <unistd.h>

#include <cstdlib>
#include <string_view>
#include <utility>

#include "simulator/wine_installation.h"
#include "tests/support/programs.h"

namespace fs = std::filesystem;

namespace testing_support {

namespace {

// An unset PATH falls back to the two system folders, while an empty one yields an empty path at
// once.
fs::path FindOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string_view folders = path ? path : "/usr/bin:/bin";
    while (!folders.empty()) {
        const size_t colon = folders.find(':');
        const fs::path candidate = fs::path(std::string(folders.substr(0, colon))) / name;
        if (access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        // "/a:/b" leaves "/b", then nothing, which ends the loop.
        folders = colon == std::string_view::npos ? "" : folders.substr(colon + 1);
    }
    return {};
}

}  // namespace

WinePrograms FindWinePrograms() {
    WinePrograms programs;
    programs.wine = FindWineProgram().path;
    if (programs.wine.empty()) {
        programs.missing =
            "Wine is not installed (no wine on PATH, WINE unset); scripts/install-deps.sh "
            "installs it";
        return programs;
    }
    // The server beside this wine comes first, since one from another Wine may not match it.
    // Finding none is not reported in `missing`; EndWine then does nothing.
    programs.wineserver = programs.wine.parent_path() / "wineserver";
    if (access(programs.wineserver.c_str(), X_OK) != 0) {
        programs.wineserver = FindOnPath("wineserver");
    }
    // Only a definite No stops here; any other answer lets the tests go on.
    if (FindWine32Support(programs.wine) == Wine32Support::No) {
        programs.missing = "this Wine (" + programs.wine.string() +
                           ") runs no 32-bit programs; scripts/install-deps.sh installs "
                           "wine32:i386";
        return programs;
    }
    for (const auto& [bits, package] :
         {std::pair{64, "g++-mingw-w64-x86-64"}, {32, "g++-mingw-w64-i686"}}) {
        for (const char* tool : {"scdis.exe", "tcompiler.exe", "tdecompiler.exe"}) {
            if (!fs::exists(WindowsTool(tool, bits))) {
                programs.missing = "the Windows tools were not built into " +
                                   WindowsTool("", bits).string() +
                                   ": the build found no MinGW-w64 cross compiler for them "
                                   "(scripts/install-deps.sh installs " +
                                   package + ")";
                return programs;
            }
        }
    }
    return programs;
}

fs::path WindowsTool(const std::string& name, int bits) {
    return fs::path(VELMORA_BIN_DIR) / (bits == 32 ? "windows32" : "windows") / name;
}

std::string InstallToolInPrefix(const fs::path& prefix, const std::string& tool,
                                const std::string& name, int bits) {
    const fs::path folder = prefix / "drive_c" / "AI Tools";
    fs::create_directories(folder);
    // Overwriting lets a test install another width under the same name.
    fs::copy_file(WindowsTool(tool, bits), folder / name, fs::copy_options::overwrite_existing);
    return "C:\\AI Tools\\" + name;
}

void EndWine(const WinePrograms& programs, const fs::path& prefix) {
    if (!programs.wineserver.empty()) {
        RunProgram(programs.wineserver.string(), {"-k"}, prefix.parent_path(), prefix);
    }
}

}  // namespace testing_support

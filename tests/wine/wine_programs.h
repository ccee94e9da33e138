#pragma once

#include <filesystem>
#include <string>

namespace testing_support {

// The Wine that the program runs the original tools with (the wine that
// WINE names, else PATH's), its server, and whether all that the Wine tests
// need is there: Wine with its 32-bit support, and the Windows builds of the
// carried tools of both widths.
struct WinePrograms {
    std::filesystem::path wine;
    std::filesystem::path wineserver;
    // Why the Wine tests cannot run, naming the package that is missing;
    // empty when they can.
    std::string missing;
};

WinePrograms FindWinePrograms();

// The Windows build of a carried tool or a test helper, for 64-bit Windows
// or, with `bits` 32, for 32-bit Windows.
std::filesystem::path WindowsTool(const std::string& name, int bits = 64);

// Installs the Windows build `tool` of `bits` bits where a user keeps the
// original tools, in the prefix's "C:\AI Tools", as `name`; returns its
// Windows path for tools.cfg.
std::string InstallToolInPrefix(const std::filesystem::path& prefix, const std::string& tool,
                                const std::string& name, int bits);

// Ends every Wine process of `prefix` at once, so that its folder can go.
void EndWine(const WinePrograms& programs, const std::filesystem::path& prefix);

}  // namespace testing_support

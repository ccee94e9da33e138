#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "tests/support/test_support.h"

namespace testing_support {

// Lays out a prefix folder as wineboot does: drive_c, and dosdevices with
// "c:" linking to ../drive_c. Returns the prefix.
std::filesystem::path MakeWinePrefix(const std::filesystem::path& prefix);

// Gives the prefix the drive `letter` (lower case, as Wine names them)
// reaching `target`, as winecfg does: the link dosdevices/<letter>:.
void LinkDrive(const std::filesystem::path& prefix, char letter,
               const std::filesystem::path& target);

// Rewrites the "#arch=" line of the prefix's system.reg ("win32", "win64").
void SetPrefixArch(const std::filesystem::path& prefix, std::string_view arch);

// A text escaped as Wine writes it inside a quoted registry string.
std::string EscapeRegistryText(std::string_view text);

// The registry value line naming `windowsRoot` as the simulator's folder.
std::string ExePathLine(std::string_view windowsRoot);

// A system.reg as Wine writes it, with the simulator's key holding `values`
// (complete value lines, each ending in a line feed) under `keyPath` (escaped).
std::string SystemRegWithKey(std::string_view keyPath, std::string_view values);

inline constexpr std::string_view kSimulatorKey =
    "Software\\\\Microsoft\\\\Microsoft Games\\\\Flight Simulator\\\\8.0";

// A prefix in a folder of its own, removed with it, with the simulator
// registered at `windowsRoot` (on drive C:) and the folders the program
// reaches spelled in mixed case, as a real installation has them:
// DIR/prefix, and DIR/work for the rule and text files.
class SimulatorPrefix {
  public:
    explicit SimulatorPrefix(std::string_view windowsRoot = "C:\\FS2002");

    std::filesystem::path prefix() const { return folder_.path() / "prefix"; }
    // The host folder of the Windows root.
    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path aircraftFolder() const { return root_ / "Aircraft"; }
    std::filesystem::path afdFolder() const { return root_ / "Scenedb" / "AfdFiles" / "Scenery"; }
    std::filesystem::path trafficFolder() const { return root_ / "Scenedb" / "Atc" / "Scenery"; }
    std::filesystem::path work() const { return folder_.path() / "work"; }

  private:
    TempDir folder_;
    std::filesystem::path root_;
};

}  // namespace testing_support

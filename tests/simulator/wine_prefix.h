#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "tests/support/test_support.h"

namespace testing_support {

// Lays out a prefix folder as wineboot does: drive_c, and dosdevices with
// "c:" linking to ../drive_c. Returns the prefix.
inline std::filesystem::path MakeWinePrefix(const std::filesystem::path& prefix) {
    std::filesystem::create_directories(prefix / "drive_c" / "windows");
    std::filesystem::create_directories(prefix / "dosdevices");
    std::filesystem::create_directory_symlink("../drive_c", prefix / "dosdevices" / "c:");
    return prefix;
}

// A text escaped as Wine writes it inside a quoted registry string.
inline std::string EscapeRegistryText(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\\' || c == '"') {
            out.push_back('\\');
        }
        out.push_back(c);
    }
    return out;
}

// A system.reg as Wine writes it, with the simulator's key holding `values`
// (complete value lines, each ending in a line feed) under `keyPath` (escaped).
inline std::string SystemRegWithKey(std::string_view keyPath, std::string_view values) {
    std::string text =
        "WINE REGISTRY Version 2\n"
        ";; All keys relative to \\\\Machine\n"
        "\n"
        "#arch=win32\n"
        "\n"
        "[Hardware\\\\Description\\\\System] 1703845100\n"
        "#time=1da3a5b2c4d5e6f\n"
        "\"Identifier\"=\"AT compatible\"\n"
        "\n"
        "[Software\\\\Microsoft\\\\DirectPlay\\\\Service Providers\\\\TCP/IP] 1703845101\n"
        "#time=1da3a5b2c4d5e70\n"
        "\"DescriptionA\"=\"Internet TCP/IP Connection For DirectPlay\"\n"
        "\"Guid\"=\"{36E95EE0-8577-11cf-960C-0080C7534E82}\"\n"
        "\n";
    text += "[";
    text += keyPath;
    text += "] 1703845112\n#time=1da3a5b2c4d5e71\n";
    text += values;
    text +=
        "\n"
        "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion] 1703845000\n"
        "#time=1da3a5b2c4d5e72\n"
        "\"CommonFilesDir\"=\"C:\\\\Program Files\\\\Common Files\"\n"
        "\"ProgramFilesDir\"=\"C:\\\\Program Files\"\n"
        "\"ProgramFilesPath\"=str(2):\"%ProgramFiles%\"\n";
    return text;
}

inline constexpr std::string_view kSimulatorKey =
    "Software\\\\Microsoft\\\\Microsoft Games\\\\Flight Simulator\\\\8.0";

}  // namespace testing_support

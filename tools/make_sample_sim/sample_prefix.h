#pragma once

#include <filesystem>
#include <string>

// The Windows path of the simulator inside the sample prefix.
inline constexpr const char* kSampleRootWindows = "C:\\FS2002";

// The registry files of a 32-bit Wine prefix, byte for byte as Wine saves
// them (LF line ends, keys with their modification time), with the
// simulator's installation key in system.reg:
//
//   [Software\\Microsoft\\Microsoft Games\\Flight Simulator\\8.0] 1704067200
//   #time=1da3c457689c000
//   "EXE Path"="C:\\FS2002"
std::string SystemRegistryText();
std::string UserRegistryText();
std::string UserDefaultRegistryText();

// Writes the registry files and the drives of a wineboot prefix,
// dosdevices/c: -> ../drive_c and dosdevices/z: -> /, below `prefix` and
// returns the host folder of the simulator (drive_c/FS2002). The prefix stays
// a 32-bit one, as simulator prefixes often are: Wine runs only 32-bit
// programs in it.
std::filesystem::path WritePrefix(const std::filesystem::path& prefix);

#pragma once

#include <filesystem>
#include <optional>
#include <string>

// The Wine prefix the simulator is installed in: WINEPREFIX, else ~/.wine.
std::filesystem::path WinePrefix();

// The simulator's root folder as a Windows path (for example "C:\FS2002"),
// exactly as the prefix's registry holds it. Looked up anew at every call.
// When it cannot be found, shows "Cannot find FS2002 root folder (1)" or "(2)"
// without an owner window and ends the process with exit code 1.
std::string GetSimulatorRoot();

// The lookup behind GetSimulatorRoot, without the message and the exit: the
// root below `prefix`, or nullopt with `failure` set to 2 (no registry file or
// no simulator key) or 1 ("EXE Path" missing, too long or not a plain string).
std::optional<std::string> FindSimulatorRoot(const std::filesystem::path& prefix, int& failure);

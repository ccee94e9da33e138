#pragma once

#include <filesystem>
#include <optional>
#include <string>

// The Windows build of the carried tools has only GetSimulatorRoot and the
// FindSimulatorRoot without a prefix, read through the registry calls
// (simulator_root_windows.cpp).

// The Wine prefix the simulator is installed in: WINEPREFIX, else ~/.wine.
std::filesystem::path WinePrefix();

// The simulator's root folder as a Windows path (for example "C:\FS2002"),
// exactly as the prefix's registry holds it, in `root`. Looked up anew at
// every call. When it cannot be found: false, with `message` set to what the
// user is shown, "Cannot find FS2002 root folder (1)" or "(2)" and what
// follows it (below). Nothing is shown here: the stage shows the message in
// its window and refuses, and only a program's own main decides whether the
// process ends.
bool GetSimulatorRoot(std::string& root, std::string& message);

// What the front ends add to that message: after a blank line, the prefix
// looked in and then `advice`, how their user names another. Without advice
// (the carried tools) the message stays the one line that the programs
// running them read.
void SetRootLookupAdvice(std::string advice);

// The lookup behind GetSimulatorRoot, without the message: the
// root below `prefix`, or nullopt with `failure` set to 2 (no registry file or
// no simulator key) or 1 ("EXE Path" missing, not a plain string, or with its
// terminating zero longer than the 260 bytes a Windows path may take). A
// plain string is the registry's type, whichever way Wine wrote it: quoted,
// or in hex(1) when it had no terminating zero. The expandable str(2): type
// does not count.
std::optional<std::string> FindSimulatorRoot(const std::filesystem::path& prefix, int& failure);

// The same lookup as GetSimulatorRoot (in WinePrefix(), or through the
// registry calls in the Windows build), without the message.
std::optional<std::string> FindSimulatorRoot(int& failure);

// The simulator's folder `root` (a Windows path as the registry gives it) on
// the host, as an existing folder of the prefix. An import that read an empty
// folder where the simulator should be would replace the user's cache or
// airline list with nothing, so a root that is relative, a UNC path, on a
// drive the prefix does not have, or not there at all, is refused: false with
// a sentence for the user that says which and what to do.
bool LocateSimulatorFolder(const std::string& root, std::filesystem::path& hostFolder,
                           std::string& reason);

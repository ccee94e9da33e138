#pragma once

// What each build's half of the simulator's lock (simulator_files_lock.cpp,
// simulator_files_lock_windows.cpp) gives the part they share
// (simulator_files_lock_common.cpp): where the lock lives and who holds it.

#include <filesystem>
#include <string>

// The folder of the lock file, there by now; empty when there is nothing to
// lock, as nothing of the simulator's could be written either.
std::filesystem::path SimulatorLockFolder();

// Called once this run holds the lock `fd`, to leave word of it where the
// next run's WhoHoldsSimulatorLock looks.
void NoteSimulatorLockHolder(int fd);

// Who holds the lock of `file`, as the refusal names them; the file itself
// when that cannot be found.
std::string WhoHoldsSimulatorLock(const std::filesystem::path& file);

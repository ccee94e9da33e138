/*
 * Turns each result of TakeLockFile into leave to go on or a sentence for the user; the platform's
 * half supplies the folder and the holder's name.
 */
#include "simulator/simulator_files_lock.h"
#include "simulator/simulator_files_lock_internal.h"
#include "simulator/working_folder_lock.h"

namespace fs = std::filesystem;

bool SimulatorFilesLock::Acquire(const std::string& what, std::string& refusal) {
    // A repeated call on an object that already holds the lock succeeds without taking it again.
    if (fd_ >= 0) {
        return true;
    }
    const fs::path folder = SimulatorLockFolder();
    if (folder.empty()) {
        return true;
    }
    std::string reason;
    switch (TakeLockFile(folder, kSimulatorLockName, fd_, reason)) {
        case LockResult::Held:
            NoteSimulatorLockHolder(fd_);
            return true;
        case LockResult::Unlocked:
            return true;
        case LockResult::Busy:
            refusal = "Another Velmora run is writing the simulator's " + what + " (" +
                      WhoHoldsSimulatorLock(folder / kSimulatorLockName) +
                      "); try again when it has finished.";
            return false;
        // Only this result uses `reason`, so its sentence is built after the switch.
        case LockResult::Refused:
            break;
    }
    refusal = "The simulator's " + what +
              " cannot be locked against another Velmora run: " + reason + ". Remove " +
              (folder / kSimulatorLockName).string() + " (Velmora makes it anew) and try again.";
    return false;
}

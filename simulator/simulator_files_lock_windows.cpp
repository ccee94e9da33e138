// The simulator's lock in the Windows build. Windows has one simulator per
// machine, the one its registry names, so the lock lives in the machine's
// program data (%ProgramData%\Velmora), where every user's runs find it. The
// run that holds it writes who it is into the file, for the refusal of the
// next one to name it.

#include <windows.h>

#include <io.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "simulator/simulator_files_lock.h"
#include "simulator/windows_text.h"
#include "simulator/working_folder_lock.h"

namespace fs = std::filesystem;

namespace {

fs::path LockFolder() {
    std::wstring data = WideEnvironment(L"ProgramData");
    if (data.empty()) {
        data = WideEnvironment(L"ALLUSERSPROFILE");
    }
    return data.empty() ? fs::path() : fs::path(data) / L"Velmora";
}

std::string WhoHolds(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string holder;
    std::getline(in, holder);
    return holder.empty() ? file.string() : holder;
}

void SayWhoHolds(int fd) {
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    std::error_code error;
    const std::string holder = "process " + std::to_string(GetCurrentProcessId()) +
                               ", working folder " + fs::current_path(error).string() + "\n";
    SetFilePointer(handle, 0, nullptr, FILE_BEGIN);
    DWORD written = 0;
    WriteFile(handle, holder.data(), static_cast<DWORD>(holder.size()), &written, nullptr);
    SetEndOfFile(handle);
}

}  // namespace

SimulatorFilesLock::~SimulatorFilesLock() {
    if (fd_ >= 0) {
        _close(fd_);
    }
}

bool SimulatorFilesLock::Acquire(const std::string& what, std::string& refusal) {
    if (fd_ >= 0) {
        return true;
    }
    const fs::path folder = LockFolder();
    std::error_code error;
    if (folder.empty() || (!fs::create_directories(folder, error) && error)) {
        return true;
    }
    std::string reason;
    switch (TakeLockFile(folder, kSimulatorLockName, fd_, reason)) {
        case LockResult::Held:
            SayWhoHolds(fd_);
            return true;
        case LockResult::Unlocked:
            return true;
        case LockResult::Busy:
            refusal = "Another Velmora run is writing the simulator's " + what + " (" +
                      WhoHolds(folder / kSimulatorLockName) + "); try again when it has finished.";
            return false;
        case LockResult::Refused:
            break;
    }
    refusal = "The simulator's " + what +
              " cannot be locked against another Velmora run: " + reason + ". Remove " +
              (folder / kSimulatorLockName).string() + " (Velmora makes it anew) and try again.";
    return false;
}

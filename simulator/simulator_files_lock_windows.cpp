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
#include "simulator/simulator_files_lock_internal.h"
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

}  // namespace

fs::path SimulatorLockFolder() {
    const fs::path folder = LockFolder();
    std::error_code error;
    if (folder.empty() || (!fs::create_directories(folder, error) && error)) {
        return {};
    }
    return folder;
}

std::string WhoHoldsSimulatorLock(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string holder;
    std::getline(in, holder);
    return holder.empty() ? file.string() : holder;
}

void NoteSimulatorLockHolder(int fd) {
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    std::error_code error;
    const std::string holder = "process " + std::to_string(GetCurrentProcessId()) +
                               ", working folder " + fs::current_path(error).string() + "\n";
    SetFilePointer(handle, 0, nullptr, FILE_BEGIN);
    DWORD written = 0;
    WriteFile(handle, holder.data(), static_cast<DWORD>(holder.size()), &written, nullptr);
    SetEndOfFile(handle);
}

SimulatorFilesLock::~SimulatorFilesLock() {
    if (fd_ >= 0) {
        _close(fd_);
    }
}

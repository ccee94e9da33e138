// The lock files of the Windows build: the lock is LockFileEx's, taken on a
// byte far past the file's end, so that the file itself stays readable (the
// simulator's lock names the run that holds it there). Windows releases it
// when the handle closes or the process ends, however it ends.

#include <windows.h>

#include <io.h>

#include <string>

#include "simulator/windows_text.h"
#include "simulator/working_folder_lock.h"
#include "simulator/working_folder_lock_internal.h"

namespace fs = std::filesystem;

namespace {

// The locked byte: beyond anything written to the file.
constexpr DWORD kLockedByteHigh = 1;

std::string SystemText(DWORD code) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string message = length > 0 && text ? Utf8Text(std::wstring_view(text, length))
                                             : "system error " + ErrorCodeText(code);
    LocalFree(text);
    while (!message.empty() && (message.back() == '\r' || message.back() == '\n' ||
                                message.back() == ' ' || message.back() == '.')) {
        message.pop_back();
    }
    return message;
}

HANDLE OpenLockFile(const fs::path& file, DWORD& error) {
    // A link is opened as itself, so that it is seen and refused.
    constexpr DWORD kFlags = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT;
    constexpr DWORD kSharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, kSharing, nullptr,
                                OPEN_ALWAYS, kFlags, nullptr);
    if (handle == INVALID_HANDLE_VALUE &&
        (GetLastError() == ERROR_ACCESS_DENIED || GetLastError() == ERROR_WRITE_PROTECT)) {
        // The lock needs no write access: a read-only lock file, or one in
        // a read-only folder, still serves.
        handle = CreateFileW(file.c_str(), GENERIC_READ, kSharing, nullptr, OPEN_EXISTING, kFlags,
                             nullptr);
    }
    error = handle == INVALID_HANDLE_VALUE ? GetLastError() : 0;
    return handle;
}

bool FolderIsWritable(const fs::path& folder) {
    const fs::path probe = (folder.empty() ? fs::path(".") : folder) / L".velmora-write-probe";
    const HANDLE handle = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return GetLastError() == ERROR_FILE_EXISTS;
    }
    CloseHandle(handle);
    return true;
}

}  // namespace

LockResult TakeLockFile(const fs::path& folder, const char* name, int& fd, std::string& reason) {
    fd = -1;
    const fs::path file = folder / name;
    DWORD error = 0;
    const HANDLE handle = OpenLockFile(file, error);
    if (handle == INVALID_HANDLE_VALUE) {
        if (!FolderIsWritable(folder)) {
            return LockResult::Unlocked;
        }
        reason = CannotOpenLockFileReason(file, SystemText(error));
        return LockResult::Refused;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        CloseHandle(handle);
        reason = LinkLockFileReason(file);
        return LockResult::Refused;
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
        GetFileType(handle) != FILE_TYPE_DISK) {
        CloseHandle(handle);
        reason = NotARegularLockFileReason(file);
        return LockResult::Refused;
    }
    OVERLAPPED where{};
    where.OffsetHigh = kLockedByteHigh;
    if (!LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &where)) {
        const DWORD lockError = GetLastError();
        CloseHandle(handle);
        if (lockError == ERROR_LOCK_VIOLATION || lockError == ERROR_IO_PENDING) {
            return LockResult::Busy;
        }
        reason = CannotLockLockFileReason(file, SystemText(lockError));
        return LockResult::Refused;
    }
    // Kept as a C runtime descriptor, as the Linux build keeps its own.
    fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), 0);
    if (fd < 0) {
        CloseHandle(handle);
        reason = CannotLockLockFileReason(file, SystemText(ERROR_TOO_MANY_OPEN_FILES));
        return LockResult::Refused;
    }
    return LockResult::Held;
}

WorkingFolderLock::~WorkingFolderLock() {
    if (fd_ >= 0) {
        _close(fd_);
    }
}

// The carried tools of the Windows build, written out below the user's own
// temporary folder (%TEMP%, as GetTempPath gives it) into a folder of the
// run that only this user may open, as the Linux build does with its 0700
// folder (carried_tools.cpp). A run holds its folder's "run.lock" open
// without sharing it, so a later run can delete the lock, and with it the
// folder, only once the run that made it has ended, however it ended.

#define _CRT_RAND_S
#include <windows.h>

#include <sddl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "simulator/carried_tools.h"
#include "simulator/carried_tools_internal.h"
#include "simulator/interrupts.h"
#include "simulator/process_exit.h"
#include "simulator/windows_text.h"

namespace fs = std::filesystem;

namespace {

constexpr const wchar_t* kRunFolderStart = L"velmora-run-";
constexpr const wchar_t* kRunLockName = L"run.lock";
// How long a run folder may be without its lock before it counts as left by
// a run killed between making the folder and the lock.
constexpr ULONGLONG kLocklessFolderSeconds = 60;

struct Outcome {
    std::string path;
    const char* failedStep = nullptr;
    DWORD error = 0;
};

Outcome Failure(const char* step, DWORD error) {
    return {std::string(), step, error};
}

struct RunFolder {
    fs::path parent;
    fs::path path;
    HANDLE lock = INVALID_HANDLE_VALUE;
};
std::vector<RunFolder> runFolders;

thread_local DWORD lastExtractionError = 0;

// The temporary folder as GetTempPath names it (TMP, TEMP, USERPROFILE or
// the Windows folder), made absolute, without its trailing backslash.
DWORD GetTempFolder(fs::path& folder) {
    wchar_t buffer[MAX_PATH + 2];
    const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
    if (length == 0 || length > MAX_PATH + 1) {
        return length == 0 ? GetLastError() : ERROR_BUFFER_OVERFLOW;
    }
    std::error_code error;
    folder = fs::absolute(fs::path(std::wstring(buffer, length)), error);
    if (error) {
        return static_cast<DWORD>(error.value());
    }
    folder = folder.lexically_normal();
    if (!folder.has_filename() && folder.has_relative_path()) {
        folder = folder.parent_path();
    }
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return GetLastError();
    }
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? 0 : ERROR_DIRECTORY;
}

// A folder's security that lets only this user in, and nothing it holds
// inherit anything else: the Windows form of mode 0700.
class PrivateSecurity {
  public:
    PrivateSecurity() {
        HANDLE token = nullptr;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
            return;
        }
        DWORD size = 0;
        GetTokenInformation(token, TokenUser, nullptr, 0, &size);
        std::vector<unsigned char> buffer(size);
        wchar_t* sid = nullptr;
        if (size > 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size) &&
            ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &sid)) {
            const std::wstring text = std::wstring(L"D:P(A;OICI;FA;;;") + sid + L")";
            LocalFree(sid);
            ConvertStringSecurityDescriptorToSecurityDescriptorW(text.c_str(), SDDL_REVISION_1,
                                                                 &descriptor_, nullptr);
        }
        CloseHandle(token);
    }
    ~PrivateSecurity() { LocalFree(descriptor_); }
    PrivateSecurity(const PrivateSecurity&) = delete;
    PrivateSecurity& operator=(const PrivateSecurity&) = delete;

    // Null when this user's identity could not be read.
    SECURITY_ATTRIBUTES* attributes() {
        if (!descriptor_) {
            return nullptr;
        }
        attributes_ = {sizeof attributes_, descriptor_, FALSE};
        return &attributes_;
    }

  private:
    PSECURITY_DESCRIPTOR descriptor_ = nullptr;
    SECURITY_ATTRIBUTES attributes_{};
};

unsigned int RandomNameNumber() {
    unsigned int value = 0;
    if (rand_s(&value) == 0) {
        return value;
    }
    static unsigned int counter = 0;
    return static_cast<unsigned int>(GetTickCount64()) ^ (GetCurrentProcessId() << 16) ^
           ++counter * 2654435761u;
}

// Removes the files of `folder` (the lock last) and the scratch folders of
// its stages, then the folder; one that holds anything else stays.
void RemoveFolderOfFiles(const fs::path& folder) {
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const fs::path entry = it->path();
        if (entry.filename() == kRunLockName) {
            continue;
        }
        const DWORD attributes = GetFileAttributesW(entry.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            continue;
        }
        if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            // A link is removed, never followed.
            if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveDirectoryW(entry.c_str());
            } else {
                DeleteFileW(entry.c_str());
            }
        } else if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            DeleteFileW(entry.c_str());
        } else if (entry.filename().string().rfind(kScratchFolderStart, 0) == 0) {
            std::error_code ignored;
            fs::remove_all(entry, ignored);
        }
    }
    DeleteFileW((folder / kRunLockName).c_str());
    RemoveDirectoryW(folder.c_str());
}

void RemoveRunFolders() {
    HoldInterrupts held;
    for (RunFolder& folder : runFolders) {
        CloseHandle(folder.lock);
        RemoveFolderOfFiles(folder.path);
    }
    runFolders.clear();
}

ULONGLONG AgeInSeconds(const FILETIME& time) {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    const ULARGE_INTEGER then{{time.dwLowDateTime, time.dwHighDateTime}};
    const ULARGE_INTEGER current{{now.dwLowDateTime, now.dwHighDateTime}};
    return current.QuadPart > then.QuadPart ? (current.QuadPart - then.QuadPart) / 10000000ULL : 0;
}

// The folders of runs that have ended without removing them: their lock
// can be deleted, which nobody can while its run holds it open.
void RemoveFoldersOfEndedRuns(const fs::path& parent) {
    WIN32_FIND_DATAW found{};
    HANDLE search =
        FindFirstFileW((parent / (std::wstring(kRunFolderStart) + L"*")).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return;
    }
    std::vector<fs::path> ended;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
            (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
            continue;
        }
        const fs::path folder = parent / found.cFileName;
        const fs::path lock = folder / kRunLockName;
        if (DeleteFileW(lock.c_str())) {
            ended.push_back(folder);
        } else if (GetLastError() == ERROR_FILE_NOT_FOUND &&
                   AgeInSeconds(found.ftCreationTime) > kLocklessFolderSeconds) {
            // Killed between making the folder and its lock; only an empty
            // folder goes.
            RemoveDirectoryW(folder.c_str());
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
    HoldInterrupts held;
    for (const fs::path& folder : ended) {
        RemoveFolderOfFiles(folder);
    }
}

DWORD MakeRunFolder(const fs::path& parent, fs::path& folder) {
    PrivateSecurity security;
    SECURITY_ATTRIBUTES* attributes = security.attributes();
    if (!attributes) {
        return GetLastError() ? GetLastError() : ERROR_ACCESS_DENIED;
    }
    fs::path made;
    DWORD error = ERROR_ALREADY_EXISTS;
    for (int attempt = 0; attempt < kNameAttempts && error == ERROR_ALREADY_EXISTS; ++attempt) {
        wchar_t name[32];
        std::swprintf(name, 32, L"%ls%06X", kRunFolderStart, RandomNameNumber() & 0xFFFFFF);
        made = parent / name;
        error = CreateDirectoryW(made.c_str(), attributes) ? 0 : GetLastError();
    }
    if (error != 0) {
        return error;
    }
    const HANDLE lock = CreateFileW((made / kRunLockName).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (lock == INVALID_HANDLE_VALUE) {
        error = GetLastError();
        RemoveDirectoryW(made.c_str());
        return error;
    }
    if (runFolders.empty()) {
        AddExitCleanup(RemoveRunFolders);
    }
    runFolders.push_back({parent, made, lock});
    folder = made;
    return 0;
}

DWORD GetRunFolder(const fs::path& parent, fs::path& folder) {
    for (const RunFolder& run : runFolders) {
        if (run.parent == parent) {
            folder = run.path;
            return 0;
        }
    }
    RemoveFoldersOfEndedRuns(parent);
    HoldInterrupts held;
    return MakeRunFolder(parent, folder);
}

Outcome Extract(int number) {
    const CarriedTool* tool = FindCarriedTool(number);
    if (!tool) {
        return Failure("FindResource", ERROR_RESOURCE_NAME_NOT_FOUND);
    }
    const size_t size = static_cast<size_t>(tool->end - tool->begin);
    if (size == 0) {
        return Failure("LoadResource", ERROR_RESOURCE_DATA_NOT_FOUND);
    }
    fs::path temporary;
    if (const DWORD error = GetTempFolder(temporary)) {
        return Failure("GetTempPath", error);
    }
    fs::path folder;
    if (const DWORD error = GetRunFolder(temporary, folder)) {
        return Failure("GetTempFileName", error);
    }

    CreatedFile reservation;
    CreatedFile executable;
    fs::path executablePath;
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < kNameAttempts && file == INVALID_HANDLE_VALUE; ++attempt) {
        wchar_t name[32];
        std::swprintf(name, 32, L"qor%X", RandomNameNumber());
        const fs::path base = folder / name;
        const fs::path reservationPath = fs::path(base.native() + L".tmp");
        const HANDLE reserved = CreateFileW(reservationPath.c_str(), GENERIC_WRITE, 0, nullptr,
                                            CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (reserved == INVALID_HANDLE_VALUE) {
            if (GetLastError() == ERROR_FILE_EXISTS) {
                continue;
            }
            return Failure("GetTempFileName", GetLastError());
        }
        CloseHandle(reserved);
        reservation.Set(reservationPath);
        executablePath = fs::path(base.native() + L".exe");
        file = CreateFileW(executablePath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            if (GetLastError() == ERROR_FILE_EXISTS) {
                reservation.Remove();
                continue;
            }
            return Failure("CFile::Open", GetLastError());
        }
    }
    if (file == INVALID_HANDLE_VALUE) {
        return Failure("GetTempFileName", ERROR_FILE_EXISTS);
    }
    executable.Set(executablePath);
    const unsigned char* bytes = tool->begin;
    size_t left = size;
    DWORD error = 0;
    while (left > 0 && error == 0) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(left, 1 << 20));
        if (!WriteFile(file, bytes, chunk, &written, nullptr) || written == 0) {
            error = written == 0 && GetLastError() == 0 ? ERROR_WRITE_FAULT : GetLastError();
        }
        bytes += written;
        left -= written;
    }
    if (error == 0 && !FlushFileBuffers(file)) {
        error = GetLastError();
    }
    if (!CloseHandle(file) && error == 0) {
        error = GetLastError();
    }
    if (error != 0) {
        return Failure("CFile::Write/Flush/Close", error);
    }
    reservation.Keep();
    executable.Keep();
    return {executablePath.string(), nullptr, 0};
}

}  // namespace

void RemoveCreatedFile(const fs::path& path) {
    DeleteFileW(path.c_str());
}

std::string ExtractTool(int number) {
    lastExtractionError = 0;
    Outcome outcome;
    try {
        outcome = Extract(number);
    } catch (const std::bad_alloc&) {
        outcome = Failure("UNEXPECTED", ERROR_NOT_ENOUGH_MEMORY);
    } catch (const std::system_error& error) {
        outcome = Failure("UNEXPECTED", static_cast<DWORD>(error.code().value()));
    } catch (...) {
        outcome = Failure("UNEXPECTED", GetLastError());
    }
    if (outcome.failedStep) {
        lastExtractionError = outcome.error;
        ShowExtractionFailure(outcome.failedStep, number, static_cast<unsigned long>(outcome.error),
                              std::string());
        return std::string();
    }
    return outcome.path;
}

void DeleteExtractedTool(const std::string& executablePath) {
    if (executablePath.empty()) {
        return;
    }
    const fs::path executable = PathFromUtf8(executablePath);
    DeleteFileW(executable.c_str());
    if (executable.extension() == ".exe") {
        fs::path reservation = executable;
        reservation.replace_extension(".tmp");
        DeleteFileW(reservation.c_str());
    }
}

void RemoveEndedRunFolders() {
    fs::path folder;
    if (GetTempFolder(folder) == 0) {
        RemoveFoldersOfEndedRuns(folder);
    }
}

// %TEMP% is the user's own folder below the profile, which other users
// cannot open; there is nothing to refuse.
std::string TemporaryFolderRefusal() {
    return std::string();
}

std::string TemporaryFolderTrouble() {
    fs::path folder;
    if (GetTempFolder(folder) != 0) {
        return std::string();
    }
    ULARGE_INTEGER available{};
    if (!GetDiskFreeSpaceExW(folder.c_str(), &available, nullptr, nullptr)) {
        return std::string();
    }
    const unsigned long long free = available.QuadPart;
    if (lastExtractionError == ERROR_DISK_FULL || lastExtractionError == ERROR_HANDLE_DISK_FULL ||
        free < LargestToolSize()) {
        return FullTemporaryFolderText(folder.string(), free,
                                       "TEMP and TMP to a folder of your own elsewhere.");
    }
    return std::string();
}

// The platform half of simulator/file_io.h for the Windows builds, through
// the Win32 file calls. The rest of file_io.cpp is
// shared with Linux.
//
// Paths go to the wide calls as std::filesystem holds them on Windows, so a
// folder whose name is outside the ANSI code page opens as well.

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

#include "simulator/ascii_text.h"
#include "simulator/file_io.h"

namespace fs = std::filesystem;

namespace {

// FORMAT_MESSAGE_ALLOCATE_BUFFER makes Windows allocate the text, so it is copied before LocalFree
// releases it. Trailing dots, blanks and line ends go, so that "Access is denied.\r\n" ends a
// longer message as "Access is denied". A code without a text becomes "system error" and its
// number.
std::string SystemMessage(DWORD code) {
    char* text = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message =
        length > 0 && text ? std::string(text, length) : "system error " + std::to_string(code);
    LocalFree(text);
    while (!message.empty() && (message.back() == '\r' || message.back() == '\n' ||
                                message.back() == ' ' || message.back() == '.')) {
        message.pop_back();
    }
    return message;
}

std::string Reason(const std::string& what, const fs::path& path, DWORD code) {
    return what + " " + path.string() + ": " + SystemMessage(code);
}

// Owns a Windows handle and closes it at the end of its scope, so an early return releases the
// file. Copying is off because two owners would close one handle twice. INVALID_HANDLE_VALUE,
// which a failed CreateFileW returns, stands for owning nothing.
class FileHandle {
  public:
    explicit FileHandle(HANDLE handle) : handle_(handle) {}
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle() {
        if (valid()) {
            CloseHandle(handle_);
        }
    }
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return handle_; }
    // Closes now and reports whether closing worked.
    bool Close() {
        const bool closed = CloseHandle(handle_) != 0;
        // Cleared even when closing failed, so that the destructor does not close the same handle
        // again.
        handle_ = INVALID_HANDLE_VALUE;
        return closed;
    }

  private:
    HANDLE handle_;
};

bool IsFolder(const fs::path& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // The failure value is tested first: INVALID_FILE_ATTRIBUTES is 0xFFFFFFFF, with the directory
    // bit set too, so a missing path would otherwise pass for a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Two numbers of eight digits each in TemporaryName; IsTemporaryNameOf relies on the same length,
// so both must change together.
constexpr size_t kUniqueDigits = 16;

// The hidden name a StagedFile writes `target` under: ".TRAFFIC.BGL." and
// sixteen hexadecimal digits that nothing else is likely to have taken; the
// file is created exclusively anyway.
std::string TemporaryName(const fs::path& target, unsigned attempt) {
    static unsigned counter = 0;
    char unique[32];
    // The process number keeps two running programs apart. In the second number the counter,
    // shifted by eight bits, leaves the low byte to `attempt`, which Open keeps below 100, so
    // retries within one clock tick still differ.
    snprintf(unique, sizeof unique, "%08X%08X", static_cast<unsigned>(GetCurrentProcessId()),
             static_cast<unsigned>(GetTickCount()) ^ (++counter << 8) ^ attempt);
    std::string name = ".";
    name += target.filename().string();
    name += ".";
    name += unique;
    return name;
}

bool IsTemporaryNameOf(std::string_view entry, std::string_view name) {
    // For TRAFFIC.BGL, eleven characters long, an entry must have 11 + 2 + 16 = 29. The length is
    // tested first because the indexing and substr after it depend on it.
    if (entry.size() != name.size() + 2 + kUniqueDigits || entry.front() != '.' ||
        entry[1 + name.size()] != '.' ||
        !EqualsIgnoringAsciiCase(entry.substr(1, name.size()), name)) {
        return false;
    }
    return std::all_of(entry.end() - kUniqueDigits, entry.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); });
}

// Write-through makes the call return only once the move is on the disk. Without
// MOVEFILE_COPY_ALLOWED a move to another volume fails instead of turning into a copy.
bool Rename(const fs::path& from, const fs::path& to, DWORD flags) {
    return MoveFileExW(from.c_str(), to.c_str(), flags | MOVEFILE_WRITE_THROUGH) != 0;
}

}  // namespace

bool ReadWholeFile(const fs::path& path, std::string& bytes, std::string& error) {
    // Opening a folder fails with "access denied", which would mislead.
    if (IsFolder(path)) {
        error = "cannot read " + path.string() + ": it is a folder";
        return false;
    }
    FileHandle file(CreateFileW(path.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        error = Reason("cannot open", path, GetLastError());
        return false;
    }
    // A device (CON, a pipe) could block or never end.
    if (GetFileType(file.get()) != FILE_TYPE_DISK) {
        error = "cannot read " + path.string() + ": not a regular file";
        return false;
    }
    // Gathered apart from `bytes`, so that a read that fails halfway leaves the caller's string as
    // it was.
    std::string content;
    char buffer[65536];
    while (true) {
        DWORD read = 0;
        if (!ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr)) {
            error = Reason("cannot read", path, GetLastError());
            return false;
        }
        if (read == 0) {
            break;
        }
        content.append(buffer, read);
    }
    bytes = std::move(content);
    return true;
}

// Windows has no symbolic links that the tools need to keep, and a new file
// takes the permissions of its folder, so the target is taken as named.
StagedFile::StagedFile(fs::path target) : target_(std::move(target)) {}

// Closing comes before deleting: Open shares the file with nobody, so a deletion would fail while
// its own handle is open. After a commit the temporary name no longer exists, and nothing is
// deleted.
StagedFile::~StagedFile() {
    if (file_ != -1) {
        CloseHandle(reinterpret_cast<HANDLE>(file_));
    }
    if (!committed_ && !temporary_.empty()) {
        DeleteFileW(temporary_.c_str());
    }
}

bool StagedFile::Open(std::string& error) {
    const fs::path folder = target_.parent_path();
    HANDLE handle = INVALID_HANDLE_VALUE;
    fs::path temporary;
    // Starts as ERROR_FILE_EXISTS to let the first attempt in. Only a taken name is worth another
    // try; any other failure, such as denied access, ends the loop at once and is the one
    // reported.
    DWORD code = ERROR_FILE_EXISTS;
    for (unsigned attempt = 0; attempt < 100 && handle == INVALID_HANDLE_VALUE &&
                               (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS);
         ++attempt) {
        temporary = folder / TemporaryName(target_, attempt);
        handle = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
        code = handle == INVALID_HANDLE_VALUE ? GetLastError() : 0;
    }
    if (handle == INVALID_HANDLE_VALUE) {
        error = Reason("cannot create a temporary file in", folder.empty() ? "." : folder, code);
        return false;
    }
    temporary_ = temporary;
    file_ = reinterpret_cast<std::intptr_t>(handle);
    return true;
}

bool StagedFile::Append(std::string_view bytes, std::string& error) {
    const HANDLE handle = reinterpret_cast<HANDLE>(file_);
    size_t written = 0;
    while (written < bytes.size()) {
        // WriteFile takes a 32-bit count, so the bytes go out in pieces of at most 1 MiB: 2.5 MiB
        // needs at least three calls. `written` advances by what was really taken, so a short
        // write is continued.
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - written, 1 << 20));
        DWORD done = 0;
        // A call that succeeds with nothing written counts as a failure, since the loop might
        // never end otherwise.
        if (file_ == -1 || !WriteFile(handle, bytes.data() + written, chunk, &done, nullptr) ||
            done == 0) {
            error = Reason("cannot write", target_,
                           file_ == -1 ? ERROR_INVALID_HANDLE : GetLastError());
            return false;
        }
        written += done;
    }
    return true;
}

// Must come before either commit: while the handle is open and unshared, the rename fails.
// Flushing first puts the content on the disk before the target's name can lead to it.
bool StagedFile::Finish(std::string& error) {
    if (file_ == -1) {
        error = Reason("cannot finish", target_, ERROR_INVALID_HANDLE);
        return false;
    }
    FileHandle file(reinterpret_cast<HANDLE>(file_));
    // The local FileHandle owns the handle from here; without this reset the destructor would
    // close it a second time. A second Finish then fails with ERROR_INVALID_HANDLE.
    file_ = -1;
    if (!FlushFileBuffers(file.get())) {
        error = Reason("cannot finish", target_, GetLastError());
        return false;
    }
    if (!file.Close()) {
        error = Reason("cannot close", target_, GetLastError());
        return false;
    }
    return true;
}

bool StagedFile::Commit(std::string& error) {
    if (temporary_.empty()) {
        error = "nothing was written for " + target_.string();
        return false;
    }
    if (!Rename(temporary_, target_, MOVEFILE_REPLACE_EXISTING)) {
        error = Reason("cannot rename the new file to", target_, GetLastError());
        return false;
    }
    committed_ = true;
    return true;
}

bool StagedFile::CommitWithoutReplacing(std::string& error) {
    if (temporary_.empty()) {
        error = "nothing was written for " + target_.string();
        return false;
    }
    // Without MOVEFILE_REPLACE_EXISTING the move fails when the name is taken.
    if (!Rename(temporary_, target_, 0)) {
        error = Reason("cannot give the new file the name", target_, GetLastError());
        return false;
    }
    committed_ = true;
    return true;
}

bool RenameDurably(const fs::path& from, const fs::path& to, std::string& error) {
    if (!Rename(from, to, MOVEFILE_REPLACE_EXISTING)) {
        error = Reason("cannot rename " + from.string() + " to", to, GetLastError());
        return false;
    }
    return true;
}

// Windows has no exchange of two names in one step.
bool ExchangeNamesDurably(const fs::path&, const fs::path&) {
    return false;
}

bool RemoveDurably(const fs::path& file, std::string& error) {
    if (DeleteFileW(file.c_str())) {
        return true;
    }
    const DWORD code = GetLastError();
    // A file already gone is the wished result. A missing folder gives ERROR_PATH_NOT_FOUND
    // instead and is reported.
    if (code == ERROR_FILE_NOT_FOUND) {
        return true;
    }
    error = Reason("cannot remove", file, code);
    return false;
}

bool CopyFileWithoutOverwriting(const fs::path& from, const fs::path& to, std::string& error) {
    std::string bytes;
    if (!ReadWholeFile(from, bytes, error)) {
        return false;
    }
    // If a step fails, this object's destructor removes the uncommitted temporary file; `to`
    // itself appears only through the final rename.
    StagedFile copy(to);
    return copy.Write(bytes, error) && copy.CommitWithoutReplacing(error);
}

// Clears what an ended run left beside the target, as far as it can: a listing error ends the
// loop, a failed deletion is passed over, and the caller hears of neither.
void RemoveStaleTemporaryFiles(const fs::path& target) {
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    const std::string name = target.filename().string();
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const fs::path entry = it->path();
        if (!IsTemporaryNameOf(entry.filename().string(), name)) {
            continue;
        }
        const DWORD attributes = GetFileAttributesW(entry.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES ||
            (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
            continue;
        }
        // A writer holds its temporary file open without sharing it, so the
        // deletion of one still being written fails and leaves it alone.
        DeleteFileW(entry.c_str());
    }
}

bool IsReadOnlyFile(const fs::path& target) {
    const DWORD attributes = GetFileAttributesW(target.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY) &&
           (attributes & FILE_ATTRIBUTE_READONLY);
}

bool CanReplaceFile(const fs::path& target) {
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    if (!IsFolder(folder)) {
        return false;
    }
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        // Only a file known to be absent counts as replaceable here; any other failure, such as
        // denied access, gives false.
        return GetLastError() == ERROR_FILE_NOT_FOUND;
    }
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) {
        return false;
    }
    // Opening to append changes nothing in it, and fails where a write would.
    FileHandle file(CreateFileW(target.c_str(), FILE_APPEND_DATA,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return file.valid() && GetFileType(file.get()) == FILE_TYPE_DISK;
}

bool OpenRegularFile(const fs::path& path, std::ifstream& in) {
    // Names such as CON or a pipe open as devices, which may never end.
    FileHandle file(CreateFileW(path.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid() || GetFileType(file.get()) != FILE_TYPE_DISK || IsFolder(path)) {
        return false;
    }
    // The stream opens the path a second time while `file` is still open, which the sharing flags
    // above allow.
    in.open(path, std::ios::binary);
    return in.is_open();
}

// The Windows builds find the simulator as a Windows program does, through
// the registry calls, under the same key and with the same messages as the
// lookup in the Wine prefix's files (simulator_root.cpp).

#include <windows.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "simulator/host_path.h"
#include "simulator/platform_texts.h"
#include "simulator/simulator_root.h"
#include "simulator/windows_text.h"

namespace {

constexpr const wchar_t* kSimulatorKey =
    L"SOFTWARE\\Microsoft\\Microsoft Games\\Flight Simulator\\8.0";

// The simulator is a 32-bit program, and its setup writes its key in the
// 32-bit view of the registry, which a 64-bit program sees only when it asks
// for it (Wow6432Node on the disk); the program's own view comes first.
constexpr REGSAM kRegistryViews[] = {0, KEY_WOW64_32KEY};

// The size of the buffer the value is read into, terminating zero included.
constexpr DWORD kRootBufferSize = 260;

}  // namespace

std::optional<std::string> FindSimulatorRoot(int& failure) {
    HKEY key = nullptr;
    for (const REGSAM view : kRegistryViews) {
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSimulatorKey, 0, KEY_READ | view, &key) ==
            ERROR_SUCCESS) {
            break;
        }
        key = nullptr;
    }
    if (!key) {
        failure = 2;
        return std::nullopt;
    }
    wchar_t buffer[kRootBufferSize];
    DWORD size = sizeof buffer;
    DWORD type = REG_NONE;
    const LONG result =
        RegQueryValueExW(key, L"EXE Path", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
    // A value longer than the buffer is ERROR_MORE_DATA; the expandable type
    // does not count, as on the Linux side.
    if (result != ERROR_SUCCESS || type != REG_SZ) {
        failure = 1;
        return std::nullopt;
    }
    // The registry need not store the terminating zero, and an embedded one
    // ends the text as it does for a C string.
    const std::wstring_view value(buffer, size / sizeof(wchar_t));
    return Utf8Text(value.substr(0, value.find(L'\0')));
}

bool GetSimulatorRoot(std::string& root, std::string& message) {
    int failure = 0;
    std::optional<std::string> found = FindSimulatorRoot(failure);
    if (!found) {
        message = failure == 1 ? kRootNotFoundInRegistry : kRootFolderMissing;
        return false;
    }
    root = std::move(*found);
    return true;
}

// There is no prefix on Windows: the one registry is the machine's, and the
// front ends' advice, which names a prefix, has nothing to add.
std::filesystem::path WinePrefix() {
    return {};
}

void SetRootLookupAdvice(std::string) {}

bool LocateSimulatorFolder(const std::string& root, std::filesystem::path& hostFolder,
                           std::string& reason) {
    const std::string names = "The registry gives the simulator's folder as \"" + root + "\", ";
    const std::string remedy =
        " Correct its \"EXE Path\" (HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Microsoft "
        "Games\\Flight Simulator\\8.0) with the registry editor, or install the simulator "
        "again, and try again.";
    if (!HasDriveLetter(root) || root.size() < 3 || (root[2] != '\\' && root[2] != '/')) {
        reason = names + "which is not a full Windows path with a drive letter." + remedy;
        return false;
    }
    std::error_code error;
    hostFolder = ResolveHostPath(root);
    if (hostFolder.empty() || !std::filesystem::is_directory(hostFolder, error)) {
        reason = names + "but there is no such folder." + remedy;
        hostFolder.clear();
        return false;
    }
    return true;
}

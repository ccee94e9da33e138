// The Windows build of the carried tools finds the simulator as a Windows
// program does, through the registry calls, under the same key and with the
// same messages as the lookup in the Wine prefix's files
// (simulator_root.cpp).

#include <windows.h>

#include <cstring>
#include <utility>

#include "simulator/simulator_root.h"

namespace {

// Where the simulator registers itself; a 64-bit program sees the keys of the
// 32-bit simulator only under Wow6432Node.
constexpr const char* kSimulatorKeys[] = {
    "SOFTWARE\\Microsoft\\Microsoft Games\\Flight Simulator\\8.0",
    "Software\\Wow6432Node\\Microsoft\\Microsoft Games\\Flight Simulator\\8.0",
};

// The size of the buffer the value is read into, terminating zero included.
constexpr DWORD kRootBufferSize = 260;

}  // namespace

std::optional<std::string> FindSimulatorRoot(int& failure) {
    HKEY key = nullptr;
    for (const char* path : kSimulatorKeys) {
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) == ERROR_SUCCESS) {
            break;
        }
        key = nullptr;
    }
    if (!key) {
        failure = 2;
        return std::nullopt;
    }
    char buffer[kRootBufferSize];
    DWORD size = sizeof buffer;
    DWORD type = REG_NONE;
    const LONG result =
        RegQueryValueExA(key, "EXE Path", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
    // A value longer than the buffer is ERROR_MORE_DATA; the expandable type
    // does not count, as on the Linux side.
    if (result != ERROR_SUCCESS || type != REG_SZ) {
        failure = 1;
        return std::nullopt;
    }
    // The registry need not store the terminating zero, and an embedded one
    // ends the text as it does for a C string.
    return std::string(buffer, strnlen(buffer, size));
}

bool GetSimulatorRoot(std::string& root, std::string& message) {
    int failure = 0;
    std::optional<std::string> found = FindSimulatorRoot(failure);
    if (!found) {
        message = failure == 1 ? "Cannot find FS2002 root folder (1)"
                               : "Cannot find FS2002 root folder (2)";
        return false;
    }
    root = std::move(*found);
    return true;
}

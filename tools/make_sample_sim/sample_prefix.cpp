#include "tools/make_sample_sim/sample_prefix.h"

#include <cstdint>
#include <cstdio>

#include "tools/make_sample_sim/sample_files.h"

namespace fs = std::filesystem;

namespace {

// One fixed moment (2024-01-01 00:00:00 UTC) for every key, so two samples
// are the same bytes.
constexpr uint64_t kKeyTime = 1704067200;

// Wine's key header: the path, the time in seconds since 1970, and the same
// moment as a FILETIME in hexadecimal without leading zeros.
std::string KeyHeader(const std::string& escapedPath) {
    const uint64_t fileTime = (kKeyTime + 11644473600ull) * 10000000ull;
    char time[64];
    std::snprintf(time, sizeof time, "%x%08x", static_cast<unsigned>(fileTime >> 32),
                  static_cast<unsigned>(fileTime & 0xFFFFFFFFu));
    return "[" + escapedPath + "] " + std::to_string(kKeyTime) + "\n#time=" + time + "\n";
}

std::string Header(const std::string& relativeTo) {
    return "WINE REGISTRY Version 2\n;; All keys relative to " + relativeTo + "\n\n#arch=win32\n";
}

}  // namespace

std::string SystemRegistryText() {
    return Header("\\\\Machine") + "\n" +
           KeyHeader("Software\\\\Microsoft\\\\Microsoft Games\\\\Flight Simulator\\\\8.0") +
           "\"EXE Path\"=\"C:\\\\FS2002\"\n";
}

std::string UserRegistryText() {
    return Header("\\\\User\\\\S-1-5-21-0-0-0-1000");
}

std::string UserDefaultRegistryText() {
    return Header("\\\\User\\\\.Default");
}

fs::path WritePrefix(const fs::path& prefix) {
    WriteFileBytes(prefix / "system.reg", SystemRegistryText());
    WriteFileBytes(prefix / "user.reg", UserRegistryText());
    WriteFileBytes(prefix / "userdef.reg", UserDefaultRegistryText());
    fs::create_directories(prefix / "dosdevices");
    fs::create_symlink("../drive_c", prefix / "dosdevices" / "c:");
    // As wineboot makes it: z: reaches every folder, the working folder the
    // original tools run in among them.
    fs::create_symlink("/", prefix / "dosdevices" / "z:");
    const fs::path root = prefix / "drive_c" / "FS2002";
    fs::create_directories(root);
    return root;
}

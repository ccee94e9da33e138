// The working folder of the Windows build: the program's own folder is
// %LOCALAPPDATA%\Velmora, below the user's profile, which other users cannot
// open, seeded with the default rule files as the Linux one is.

#include <windows.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "simulator/windows_text.h"
#include "simulator/working_folder.h"
#include "simulator/working_folder_internal.h"

namespace fs = std::filesystem;

fs::path DefaultWorkingFolder() {
    std::wstring data = WideEnvironment(L"LOCALAPPDATA");
    if (data.empty()) {
        data = WideEnvironment(L"USERPROFILE");
        if (!data.empty()) {
            data += L"\\AppData\\Local";
        }
    }
    return fs::path(data) / L"Velmora";
}

fs::path DefaultRuleFolder() {
    std::wstring executable(MAX_PATH, L'\0');
    while (true) {
        const DWORD length =
            GetModuleFileNameW(nullptr, executable.data(), static_cast<DWORD>(executable.size()));
        if (length == 0) {
            return {};
        }
        if (length < executable.size()) {
            executable.resize(length);
            break;
        }
        executable.resize(executable.size() * 2);
    }
    return fs::path(executable).parent_path().parent_path() / L"share" / L"velmora";
}

bool SeedWorkingFolder(const fs::path& folder, const fs::path& defaults, std::string& error) {
    std::error_code made;
    fs::create_directories(folder, made);
    std::error_code status;
    if (!fs::is_directory(folder, status)) {
        error = "cannot make " + folder.string() + ": " +
                (made ? made.message() : std::string("not a folder"));
        return false;
    }
    return CopyMissingRuleFiles(folder, defaults, error);
}

// Windows has no prefix: the simulator is the one the registry names.
void UseWinePrefix(const fs::path&) {}

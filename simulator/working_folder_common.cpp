// What the working folder is in both builds, apart from where it lies and
// how its folders are made.

#include <system_error>

#include "simulator/file_io.h"
#include "simulator/working_folder.h"
#include "simulator/working_folder_internal.h"

namespace fs = std::filesystem;

namespace {

// Any entry, even a dangling link, takes the name.
bool NameTaken(const fs::path& path) {
    std::error_code status;
    return fs::exists(fs::symlink_status(path, status));
}

}  // namespace

bool CopyMissingRuleFiles(const fs::path& folder, const fs::path& defaults, std::string& error) {
    // Without a folder of defaults (the running executable was not found)
    // there is nothing to copy; a bare name would be looked for where it
    // started.
    if (defaults.empty()) {
        return true;
    }
    std::error_code status;
    for (const char* name : kDefaultRuleFiles) {
        if (NameTaken(folder / name) || !fs::is_regular_file(defaults / name, status)) {
            continue;
        }
        if (!CopyFileWithoutOverwriting(defaults / name, folder / name, error)) {
            return false;
        }
    }
    return true;
}

bool HoldsRuleFiles(const fs::path& folder) {
    return NameTaken(folder / "air_class.cfg");
}

fs::path AbsoluteFolder(const fs::path& folder) {
    std::error_code error;
    fs::path absolute = fs::absolute(folder, error);
    if (error) {
        absolute = folder;
    }
    absolute = absolute.lexically_normal();
    // "/a/b/" and "/a/b" are one folder; shown and remembered as the second.
    if (!absolute.has_filename() && absolute.has_relative_path()) {
        absolute = absolute.parent_path();
    }
    return absolute;
}

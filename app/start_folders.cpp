#include "app/start_folders.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "simulator/working_folder.h"

namespace fs = std::filesystem;

namespace {

// Whether a process could work in `folder`: 0, or the error that changing
// into it would meet. The program itself stays where it was started; the
// stages are handed the folder, and the tools are started in it.
int FolderError(const fs::path& folder) {
#ifdef _WIN32
    // Windows has no search right of a folder to check.
    std::error_code error;
    const fs::file_status status = fs::status(folder, error);
    if (error) {
        return error.value();
    }
    return fs::is_directory(status) ? 0 : ENOTDIR;
#else
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) {
        return errno;
    }
    if (!S_ISDIR(info.st_mode)) {
        return ENOTDIR;
    }
    return ::faccessat(AT_FDCWD, folder.c_str(), X_OK, AT_EACCESS) == 0 ? 0 : errno;
#endif
}

}  // namespace

bool TakeFolderOption(const std::vector<std::string>& arguments, size_t& i, FolderOptions& options,
                      std::string& error) {
    const std::string_view argument(arguments[i]);
    for (auto [name, target] : {std::pair{std::string_view("--work"), &options.work},
                                std::pair{std::string_view("--prefix"), &options.prefix}}) {
        // A prefix match is only a first sieve: "--workshop" passes it for "--work", but its next
        // character is neither the end nor '=', so the loop moves on.
        if (!argument.starts_with(name)) {
            continue;
        }
        std::string value;
        if (argument.size() == name.size()) {
            if (i + 1 >= arguments.size()) {
                error = std::string(name) + " needs a folder";
                return false;
            }
            value = arguments[++i];
        } else if (argument[name.size()] == '=') {
            value = std::string(argument.substr(name.size() + 1));
        } else {
            continue;
        }
        // Catches both "--work=" and an empty following argument. The target is written only after
        // this check, so a failure leaves the earlier option value intact.
        if (value.empty()) {
            error = std::string(name) + " needs a folder";
            return false;
        }
        *target = value;
        return true;
    }
    return false;
}

std::optional<fs::path> SettleStartFolders(const FolderOptions& named,
                                           const FolderOptions& remembered, std::string& error) {
    // The prefix first: a relative one is meant from where the user started.
    const char* environment = std::getenv("WINEPREFIX");
    if (named.prefix) {
        UseWinePrefix(*named.prefix);
    } else if (environment && *environment) {
        // Wine takes only a prefix from the root, and the tools start
        // elsewhere than this program.
        if (const fs::path prefix(environment); prefix.is_relative()) {
            UseWinePrefix(prefix);
        }
    } else if (remembered.prefix) {
        UseWinePrefix(*remembered.prefix);
    }

    fs::path folder;
    bool seed = false;
    std::error_code status;
    if (named.work) {
        folder = AbsoluteFolder(*named.work);
    } else if (HoldsRuleFiles(".")) {
        return AbsoluteFolder(fs::current_path(status));
    } else if (remembered.work) {
        folder = AbsoluteFolder(*remembered.work);
    } else {
        folder = DefaultWorkingFolder();
        seed = true;
    }
    std::string reason;
    if (seed && !SeedWorkingFolder(folder, DefaultRuleFolder(), reason)) {
        error = "Cannot set up the working folder " + folder.string() + " (" + reason +
                "). Name another with --work DIR.";
        return std::nullopt;
    }
    if (const int unusable = FolderError(folder); unusable != 0) {
        error = "Cannot work in the folder " + folder.string() + ": " + std::strerror(unusable) +
                ". Name another with --work DIR.";
        return std::nullopt;
    }
    return folder;
}

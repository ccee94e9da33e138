#include "app/start_folders.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "simulator/working_folder.h"

namespace fs = std::filesystem;

bool TakeFolderOption(const std::vector<std::string>& arguments, size_t& i, FolderOptions& options,
                      std::string& error) {
    const std::string_view argument(arguments[i]);
    for (auto [name, target] : {std::pair{std::string_view("--work"), &options.work},
                                std::pair{std::string_view("--prefix"), &options.prefix}}) {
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
        if (value.empty()) {
            error = std::string(name) + " needs a folder";
            return false;
        }
        *target = value;
        return true;
    }
    return false;
}

std::optional<fs::path> EnterStartFolders(const FolderOptions& named,
                                          const FolderOptions& remembered, std::string& error) {
    // The prefix first: a relative one is meant from where the user started.
    const char* environment = std::getenv("WINEPREFIX");
    if (named.prefix) {
        UseWinePrefix(*named.prefix);
    } else if ((!environment || !*environment) && remembered.prefix) {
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
    std::error_code entered;
    fs::current_path(folder, entered);
    if (entered) {
        error = "Cannot work in the folder " + folder.string() + ": " + entered.message() +
                ". Name another with --work DIR.";
        return std::nullopt;
    }
    return folder;
}

/*
 * Builds sets of relative paths that a test can compare for equality: what an install should hold
 * and what a folder does hold. The expected set joins a fixed list with names read from docs/ and
 * resources/ in the source tree, so a picture added there changes the expectation at once.
 */
#include "tests/install/install_files.h"

#include <regex>

namespace fs = std::filesystem;

namespace install_testing {

std::set<std::string> ExpectedFiles() {
    std::set<std::string> files = {
        "bin/velmora",
        "bin/velmora-cli",
        "share/velmora/air_class.cfg",
        "share/velmora/air_nat.cfg",
        "share/velmora/tools.cfg",
        "share/velmora/airports.csv",
        "share/velmora/README.html",
        "share/applications/velmora.desktop",
        "share/doc/velmora/copyright",
    };
    // The manual's pictures, every one of docs/.
    for (const auto& entry : fs::directory_iterator(fs::path(VELMORA_SOURCE_DIR) / "docs")) {
        if (entry.path().extension() == ".png") {
            files.insert("share/velmora/docs/" + entry.path().filename().string());
        }
    }
    // Read from the folder, so that an icon added there and left out of the
    // install rules fails the test.
    const std::regex icon("velmora_([0-9]+)\\.png");
    for (const auto& entry : fs::directory_iterator(fs::path(VELMORA_SOURCE_DIR) / "resources")) {
        std::smatch size;
        const std::string name = entry.path().filename().string();
        // The whole name has to match: velmora_48.png gives
        // share/icons/hicolor/48x48/apps/velmora.png, and other names are passed over.
        if (std::regex_match(name, size, icon)) {
            files.insert("share/icons/hicolor/" + size[1].str() + "x" + size[1].str() +
                         "/apps/velmora.png");
        }
    }
    return files;
}

std::set<std::string> FilesBelow(const fs::path& folder) {
    std::set<std::string> files;
    for (auto it = fs::recursive_directory_iterator(folder);
         it != fs::recursive_directory_iterator(); ++it) {
        // is_directory() follows links, so a link to a folder needs the second test to count as an
        // entry. The iterator does not walk into it by default.
        if (!it->is_directory() || it->is_symlink()) {
            files.insert(it->path().lexically_relative(folder).string());
        }
    }
    return files;
}

std::set<std::string> Below(const std::string& prefix, const std::set<std::string>& files) {
    std::set<std::string> below;
    for (const std::string& file : files) {
        // Plain joining adds no separator, so the prefix must end with its slash.
        below.insert(prefix + file);
    }
    return below;
}

}  // namespace install_testing

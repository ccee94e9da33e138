// The host path resolver, on a small prefix made once: any Windows path
// resolves to the file a case-blind walk of the tree finds, to nothing where
// two entries of a folder on the way differ only in case (and then it says
// so), and never to anything outside the drive.

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>

#include "fuzz/fuzz_support.h"
#include "simulator/ascii_text.h"
#include "simulator/code_page.h"
#include "simulator/host_path.h"

namespace fs = std::filesystem;

namespace {

// The drive's folders and files, relative to drive_c; the model below walks
// this list, never the disk.
struct Entry {
    const char* path;
    bool folder;
};
constexpr Entry kTree[] = {
    {"Program Files", true},
    {"Program Files/FS2002", true},
    {"Program Files/FS2002/Aircraft", true},
    {"Program Files/FS2002/aircraft", true},
    {"Program Files/FS2002/Aircraft/b737_400", true},
    {"Program Files/FS2002/Aircraft/b737_400/aircraft.cfg", false},
    {"Program Files/FS2002/aircraft/B737_400", true},
    {"Program Files/FS2002/SCENEDB", true},
    {"Program Files/FS2002/SCENEDB/ATC", true},
    {"Program Files/FS2002/SCENEDB/ATC/SCENERY", true},
    {"Program Files/FS2002/SCENEDB/ATC/SCENERY/TRAFFIC.BGL", false},
    {"readme.txt", false},
    {"README.TXT", false},
    {"ReadMe.txt", false},
    {"windows", true},
    // Wine keeps names in UTF-8; a folder made outside it may hold code-page bytes.
    {"Jeux \xc3\xa9", true},
    {"Jeux \xc3\xa9/FS2002", true},
    {"caf\xe9.txt", false},
};

class Prefix {
  public:
    Prefix() {
        std::string pattern = (fs::temp_directory_path() / "velmora-host-path-XXXXXX").string();
        FUZZ_CHECK(mkdtemp(pattern.data()) != nullptr);
        folder_ = pattern;
        fs::create_directories(folder_ / "dosdevices");
        fs::create_directories(folder_ / "drive_c");
        // c: is the drive; d: points nowhere; e: at a file.
        fs::create_directory_symlink("../drive_c", folder_ / "dosdevices" / "c:");
        fs::create_directory_symlink("../missing", folder_ / "dosdevices" / "d:");
        fs::create_symlink("../drive_c/readme.txt", folder_ / "dosdevices" / "e:");
        for (const Entry& entry : kTree) {
            const fs::path path = folder_ / "drive_c" / entry.path;
            if (entry.folder) {
                fs::create_directory(path);
            } else {
                std::ofstream(path) << entry.path;
            }
        }
        root_ = fs::canonical(folder_ / "drive_c");
    }
    ~Prefix() {
        std::error_code error;
        fs::remove_all(folder_, error);
    }

    const fs::path& folder() const { return folder_; }
    const fs::path& root() const { return root_; }

  private:
    fs::path folder_;
    fs::path root_;
};

// The names directly inside `parent` ("" for the drive's root).
std::vector<std::pair<std::string, bool>> Children(const std::string& parent) {
    std::vector<std::pair<std::string, bool>> children;
    for (const Entry& entry : kTree) {
        const std::string path = entry.path;
        const size_t slash = path.rfind('/');
        const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash);
        if (folder == parent) {
            children.emplace_back(path.substr(slash + 1), entry.folder);
        }
    }
    return children;
}

// Components as Windows reads them: either slash separates, empty ones and
// "." are skipped, ".." goes up but never above the root.
std::vector<std::string> Components(std::string_view path) {
    std::vector<std::string> components;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find_first_of("\\/", start);
        if (end == std::string_view::npos) {
            end = path.size();
        }
        const std::string_view part = path.substr(start, end - start);
        if (part == "..") {
            if (!components.empty()) {
                components.pop_back();
            }
        } else if (!part.empty() && part != ".") {
            components.emplace_back(part);
        }
        start = end + 1;
    }
    return components;
}

// A component as Wine would name it on the disk: UTF-8 as it is, anything
// else read as Windows-1252.
std::string InUtf8(const std::string& component) {
    if (IsValidUtf8(component)) {
        return component;
    }
    std::string name;
    for (const char c : component) {
        const char32_t unit = Windows1252ToUtf16(static_cast<unsigned char>(c));
        if (unit < 0x80) {
            name += static_cast<char>(unit);
        } else if (unit < 0x800) {
            name += static_cast<char>(0xC0 | (unit >> 6));
            name += static_cast<char>(0x80 | (unit & 0x3F));
        } else {
            name += static_cast<char>(0xE0 | (unit >> 12));
            name += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
            name += static_cast<char>(0x80 | (unit & 0x3F));
        }
    }
    return name;
}

// The entries of `folder` a name finds: every one that equals it without
// regard to ASCII case.
std::vector<std::pair<std::string, bool>> Find(const std::string& folder, const std::string& name) {
    std::vector<std::pair<std::string, bool>> found;
    for (const auto& child : Children(folder)) {
        if (EqualsIgnoringAsciiCase(child.first, name)) {
            found.push_back(child);
        }
    }
    return found;
}

// What the resolver must give: the path below the drive's root, or nothing.
std::optional<std::vector<std::string>> Expected(std::string_view windowsPath) {
    if (windowsPath.size() < 2 || windowsPath[1] != ':' ||
        (windowsPath[0] != 'c' && windowsPath[0] != 'C') ||
        windowsPath.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    const std::vector<std::string> components = Components(windowsPath.substr(2));
    std::vector<std::string> resolved;
    std::string folder;
    bool inFolder = true;
    for (size_t i = 0; i < components.size(); ++i) {
        if (!inFolder) {
            return std::nullopt;
        }
        const std::string name = InUtf8(components[i]);
        std::vector<std::pair<std::string, bool>> found = Find(folder, name);
        if (found.empty() && name != components[i]) {
            found = Find(folder, components[i]);
        }
        // Windows would open either of two.
        if (found.size() > 1) {
            return std::nullopt;
        }
        if (found.empty()) {
            if (i + 1 < components.size()) {
                return std::nullopt;
            }
            found.push_back({name, false});
        }
        resolved.push_back(found[0].first);
        inFolder = found[0].second;
        folder += (folder.empty() ? "" : "/") + found[0].first;
    }
    return resolved;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const Prefix prefix;
    const std::string_view windowsPath = fuzz_support::AsText(data, size);

    const HostPathLookup lookup = LookUpHostPath(prefix.folder(), windowsPath);
    const fs::path host = ResolveHostPath(prefix.folder(), windowsPath);
    FUZZ_CHECK(lookup.path == host);
    FUZZ_CHECK(lookup.ambiguity.empty() || host.empty());
    const std::optional<std::vector<std::string>> expected = Expected(windowsPath);
    if (!expected) {
        FUZZ_CHECK(host.empty());
        return 0;
    }
    fs::path want = prefix.root();
    for (const std::string& name : *expected) {
        want /= name;
    }
    FUZZ_CHECK(host == want);
    return 0;
}

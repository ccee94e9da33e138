#include "simulator/host_path.h"

#include <optional>
#include <string>
#include <vector>

#include "simulator/ascii_text.h"
#include "simulator/code_page.h"
#include "simulator/simulator_root.h"

namespace fs = std::filesystem;

namespace {

// The entry of `folder` that `name` names on Windows: the exact spelling if
// there is one, else the first entry in byte order that differs only in case.
std::optional<std::string> FindEntry(const fs::path& folder, std::string_view name) {
    std::error_code error;
    if (fs::exists(fs::symlink_status(folder / std::string(name), error))) {
        return std::string(name);
    }
    std::optional<std::string> best;
    fs::directory_iterator it(folder, error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        std::string entry = it->path().filename().string();
        if (EqualsIgnoringAsciiCase(entry, name) && (!best || entry < *best)) {
            best = std::move(entry);
        }
    }
    return best;
}

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

// A name as Wine keeps it on the disk, in UTF-8. Names reach the resolver in
// two encodings: Windows-1252 bytes where the registry gave them (the root of
// an installation below "C:\Jeux \xe9"), UTF-8 where a folder listing did.
// Bytes that are not valid UTF-8 can only be the former.
std::string NameOnDisk(std::string_view component) {
    if (IsValidUtf8(component)) {
        return std::string(component);
    }
    std::string name;
    for (char c : component) {
        const char16_t unit = Windows1252ToUtf16(static_cast<unsigned char>(c));
        if (unit < 0x80) {
            name.push_back(static_cast<char>(unit));
        } else if (unit < 0x800) {
            name.push_back(static_cast<char>(0xC0 | (unit >> 6)));
            name.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
        } else {
            name.push_back(static_cast<char>(0xE0 | (unit >> 12)));
            name.push_back(static_cast<char>(0x80 | ((unit >> 6) & 0x3F)));
            name.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
        }
    }
    return name;
}

}  // namespace

fs::path ResolveHostPath(std::string_view windowsPath) {
    return ResolveHostPath(WinePrefix(), windowsPath);
}

bool HasDriveLetter(std::string_view windowsPath) {
    return windowsPath.size() >= 2 && windowsPath[1] == ':' &&
           ((windowsPath[0] >= 'A' && windowsPath[0] <= 'Z') ||
            (windowsPath[0] >= 'a' && windowsPath[0] <= 'z'));
}

fs::path ResolveHostPath(const fs::path& prefix, std::string_view windowsPath) {
    if (!HasDriveLetter(windowsPath) || windowsPath.find('\0') != std::string_view::npos) {
        return {};
    }
    const fs::path devices = prefix / "dosdevices";
    const std::optional<std::string> drive = FindEntry(devices, windowsPath.substr(0, 2));
    std::error_code error;
    if (!drive || !fs::is_directory(devices / *drive, error)) {
        return {};
    }
    fs::path root = fs::canonical(devices / *drive, error);
    if (error) {
        root = devices / *drive;
    }

    std::vector<std::string_view> components;
    size_t start = 2;
    while (start <= windowsPath.size()) {
        size_t end = start;
        while (end < windowsPath.size() && !IsSeparator(windowsPath[end])) {
            ++end;
        }
        const std::string_view component = windowsPath.substr(start, end - start);
        if (component == "..") {
            if (!components.empty()) {
                components.pop_back();
            }
        } else if (!component.empty() && component != ".") {
            components.push_back(component);
        }
        start = end + 1;
    }

    fs::path host = root;
    for (size_t i = 0; i < components.size(); ++i) {
        const bool last = i + 1 == components.size();
        if (!fs::is_directory(host, error)) {
            return {};
        }
        const std::string name = NameOnDisk(components[i]);
        std::optional<std::string> entry = FindEntry(host, name);
        // A folder made outside Wine may hold the code-page bytes themselves.
        if (!entry && name != components[i]) {
            entry = FindEntry(host, components[i]);
        }
        if (!entry) {
            if (!last) {
                return {};
            }
            entry = name;
        }
        host /= *entry;
    }
    return host;
}

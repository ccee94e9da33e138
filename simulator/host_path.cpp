#include "simulator/host_path.h"

#include <algorithm>
#include <string>
#include <vector>

#include "simulator/ascii_text.h"
#include "simulator/code_page.h"
#include "simulator/simulator_root.h"

namespace fs = std::filesystem;

namespace {

// The entries of `folder` that `name` names on Windows, in byte order: every
// one that equals it without regard to ASCII case. A folder that cannot be
// listed (searchable but not readable) still gives an entry of that exact
// spelling.
std::vector<std::string> FindEntries(const fs::path& folder, std::string_view name) {
    std::vector<std::string> found;
    std::error_code error;
    fs::directory_iterator it(folder, error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        std::string entry = it->path().filename().string();
        if (EqualsIgnoringAsciiCase(entry, name)) {
            found.push_back(std::move(entry));
        }
    }
    if (found.empty() && fs::exists(fs::symlink_status(folder / std::string(name), error))) {
        found.emplace_back(name);
    }
    std::sort(found.begin(), found.end());
    return found;
}

std::string AmbiguityText(const fs::path& folder, const std::vector<std::string>& entries,
                          std::string_view windowsPath) {
    std::vector<fs::path> paths;
    for (const std::string& entry : entries) {
        paths.push_back(folder / entry);
    }
    return CaseAmbiguityText(paths, windowsPath);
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

// Windows would open any of them for the one name it was given: which one
// the simulator and its tools get is not this program's to guess.
std::string CaseAmbiguityText(const std::vector<fs::path>& entries, std::string_view windowsPath) {
    std::string names;
    for (size_t i = 0; i < entries.size(); ++i) {
        names += i == 0 ? "" : (i + 1 == entries.size() ? " and " : ", ");
        names += entries[i].string();
    }
    return names + " differ only in letter case, and Windows would take any of them for " +
           std::string(windowsPath) +
           ". Move the one that does not belong out of the folder, or merge them.";
}

// On Windows a Windows path is the host path (host_path_windows.cpp).
#ifndef _WIN32
fs::path ResolveHostPath(std::string_view windowsPath) {
    return LookUpHostPath(WinePrefix(), windowsPath).path;
}

HostPathLookup LookUpHostPath(std::string_view windowsPath) {
    return LookUpHostPath(WinePrefix(), windowsPath);
}
#endif

bool HasDriveLetter(std::string_view windowsPath) {
    return windowsPath.size() >= 2 && windowsPath[1] == ':' &&
           ((windowsPath[0] >= 'A' && windowsPath[0] <= 'Z') ||
            (windowsPath[0] >= 'a' && windowsPath[0] <= 'z'));
}

fs::path ResolveHostPath(const fs::path& prefix, std::string_view windowsPath) {
    return LookUpHostPath(prefix, windowsPath).path;
}

namespace {

// The components below the drive, with "." and empty ones dropped and ".."
// applied on the text, never above the drive's root.
std::vector<std::string_view> PathComponents(std::string_view windowsPath) {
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
    return components;
}

// The Windows path up to and including `component`, for a message.
std::string WindowsPathTo(std::string_view windowsPath, std::string_view component) {
    return std::string(windowsPath.substr(
        0, static_cast<size_t>(component.data() - windowsPath.data()) + component.size()));
}

}  // namespace

HostPathLookup LookUpHostPath(const fs::path& prefix, std::string_view windowsPath) {
    if (!HasDriveLetter(windowsPath) || windowsPath.find('\0') != std::string_view::npos) {
        return {};
    }
    const fs::path devices = prefix / "dosdevices";
    const std::vector<std::string> drives = FindEntries(devices, windowsPath.substr(0, 2));
    if (drives.size() > 1) {
        return {{}, AmbiguityText(devices, drives, windowsPath.substr(0, 2))};
    }
    std::error_code error;
    if (drives.empty() || !fs::is_directory(devices / drives[0], error)) {
        return {};
    }
    fs::path root = fs::canonical(devices / drives[0], error);
    if (error) {
        root = devices / drives[0];
    }

    const std::vector<std::string_view> components = PathComponents(windowsPath);
    fs::path host = root;
    for (size_t i = 0; i < components.size(); ++i) {
        const bool last = i + 1 == components.size();
        if (!fs::is_directory(host, error)) {
            return {};
        }
        const std::string name = NameOnDisk(components[i]);
        std::vector<std::string> entries = FindEntries(host, name);
        // A folder made outside Wine may hold the code-page bytes themselves.
        if (entries.empty() && name != components[i]) {
            entries = FindEntries(host, components[i]);
        }
        if (entries.size() > 1) {
            return {{}, AmbiguityText(host, entries, WindowsPathTo(windowsPath, components[i]))};
        }
        if (entries.empty()) {
            if (!last) {
                return {};
            }
            entries.push_back(name);
        }
        host /= entries[0];
    }
    return {host, {}};
}

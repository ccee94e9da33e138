// The Windows build of the carried tools opens a Windows path as Windows
// does: it is the host path. There is no prefix to resolve it through, and
// the file system itself ignores letter case.

#include <string>

#include "simulator/host_path.h"

std::filesystem::path ResolveHostPath(std::string_view windowsPath) {
    // A zero would silently cut the name short in the file calls.
    if (windowsPath.find('\0') != std::string_view::npos) {
        return {};
    }
    return std::filesystem::path(std::string(windowsPath));
}

// Windows itself never holds two names that differ only in case in one
// folder, so there is nothing ambiguous to report.
HostPathLookup LookUpHostPath(std::string_view windowsPath) {
    return {ResolveHostPath(windowsPath), {}};
}

// The Windows builds open a Windows path as Windows does: it is the host
// path. There is no prefix to resolve it through, and the file system itself
// ignores letter case.

#include <windows.h>

#include <string>

#include "simulator/host_path.h"

namespace {

// The program's texts are UTF-8; the carried tools get theirs from their
// command line in the ANSI code page. A text that is valid UTF-8 is taken as
// that (a text of the code page with letters beyond ASCII hardly ever is),
// any other in the code page.
std::wstring WidePathText(std::string_view text) {
    if (text.empty()) {
        return std::wstring();
    }
    const int size = static_cast<int>(text.size());
    UINT codePage = CP_UTF8;
    int length = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
    if (length == 0) {
        codePage = CP_ACP;
        length = MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
    }
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), size, wide.data(), length);
    return wide;
}

}  // namespace

std::filesystem::path ResolveHostPath(std::string_view windowsPath) {
    // A zero would silently cut the name short in the file calls.
    if (windowsPath.find('\0') != std::string_view::npos) {
        return {};
    }
    return std::filesystem::path(WidePathText(windowsPath));
}

// Windows itself never holds two names that differ only in case in one
// folder, so there is nothing ambiguous to report.
HostPathLookup LookUpHostPath(std::string_view windowsPath) {
    return {ResolveHostPath(windowsPath), {}};
}

// On Windows a tool that tools.cfg names is run as it is, in the working
// folder; of the checks the Linux build makes for Wine, those about the
// program itself remain.

#include <windows.h>

#include <cstdio>
#include <system_error>

#include "core/original_tool.h"
#include "core/original_tool_internal.h"
#include "simulator/run_command.h"
#include "simulator/wine_installation.h"

namespace fs = std::filesystem;

namespace {

// What the loader ends a program with that it could not start: a library
// the program imports is missing or of the other width, or refused to start.
constexpr DWORD kDllNotFound = 0xC0000135;
constexpr DWORD kDllInitFailed = 0xC0000142;

// Whether this Windows runs 64-bit programs: it does when this program is
// one, or when a 32-bit build of it runs under WoW64.
bool Runs64BitPrograms() {
    if constexpr (sizeof(void*) == 8) {
        return true;
    }
    BOOL wow64 = FALSE;
    return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

}  // namespace

std::string CheckOriginalTool(const std::string&, const fs::path& host, const fs::path&) {
    const WindowsProgramKind kind = ReadWindowsProgramKind(host);
    if (std::string problem = ProgramKindProblem(kind, host, ""); !problem.empty()) {
        return problem;
    }
    if (kind == WindowsProgramKind::X64 && !Runs64BitPrograms()) {
        return SixtyFourBitOnThirtyTwoText("this Windows", "");
    }
    return std::string();
}

// A relative path is taken from the working folder, where the tool starts.
std::string OriginalToolCommand(const std::string& file, const fs::path& work) {
    const fs::path path(file);
    return QuoteArgument(path.is_absolute() ? file : (work / path).string());
}

bool OriginalToolStartFailed(int exitCode) {
    const DWORD status = static_cast<DWORD>(exitCode);
    return status == kDllNotFound || status == kDllInitFailed;
}

std::string OriginalToolStartFailureText(const std::string& file, int exitCode) {
    const DWORD status = static_cast<DWORD>(exitCode);
    char code[16];
    std::snprintf(code, sizeof code, "0x%lX", static_cast<unsigned long>(status));
    return "Windows could not start " + file + ": " +
           (status == kDllNotFound ? "a library it needs is missing or of the other width"
                                   : "a library it needs failed to start") +
           " (status " + code + ").";
}

std::string WhereWindowsPathsAre(const std::string&) {
    return std::string();
}

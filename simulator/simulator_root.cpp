#include "simulator/simulator_root.h"

#include "simulator/file_io.h"

#include <cstdlib>
#include <sstream>
#include <utility>

#include "simulator/ascii_text.h"
#include "simulator/host_path.h"
#include "simulator/platform_texts.h"
#include "simulator/wine_registry.h"

namespace {

// Where the simulator registers itself; a 64-bit prefix keeps the keys of a
// 32-bit program under Wow6432Node.
constexpr std::string_view kSimulatorKeys[] = {
    "SOFTWARE\\Microsoft\\Microsoft Games\\Flight Simulator\\8.0",
    "Software\\Wow6432Node\\Microsoft\\Microsoft Games\\Flight Simulator\\8.0",
};

// The size of the buffer the value is read into, terminating zero included.
constexpr size_t kRootBufferSize = 260;

// Constructed on first use, and returned by reference so that SetRootLookupAdvice can write the
// same string FailRootLookup reads.
std::string& RootLookupAdvice() {
    static std::string advice;
    return advice;
}

// `reason`: why the registry could not be read, when it could not.
std::string RootLookupFailureText(const char* text, std::string reason) {
    std::string message = text;
    if (!reason.empty()) {
        reason[0] = 'C';  // "cannot read ..."
        message += "\n\n" + reason + ".";
    }
    if (!RootLookupAdvice().empty()) {
        message += "\n\nLooked for in the Wine prefix " + WinePrefix().string() + ". " +
                   RootLookupAdvice();
    }
    return message;
}

std::optional<std::string> FindSimulatorRoot(const std::filesystem::path& prefix, int& failure,
                                             std::string& readError) {
    WineRegistry registry;
    // Read without blocking and only as a regular file: a named pipe in its
    // place would otherwise hold the program (and every tool) forever.
    std::string bytes;
    std::error_code missing;
    if (!ReadWholeFile(prefix / "system.reg", bytes, readError)) {
        // A registry that is not there is no registry; one that is there but
        // cannot be read is another failure, which the message must name.
        if (!std::filesystem::exists(prefix / "system.reg", missing)) {
            readError.clear();
        }
        failure = 2;
        return std::nullopt;
    }
    readError.clear();
    std::istringstream in(std::move(bytes));
    if (!ReadWineRegistry(in, registry)) {
        failure = 2;
        return std::nullopt;
    }
    const RegistryKey* key = nullptr;
    for (std::string_view path : kSimulatorKeys) {
        if ((key = registry.FindKey(path)) != nullptr) {
            break;
        }
    }
    if (!key) {
        failure = 2;
        return std::nullopt;
    }
    const RegistryValue* value = key->FindValue("EXE Path");
    if (!value || value->type != kRegSz || value->text.size() + 1 > kRootBufferSize) {
        failure = 1;
        return std::nullopt;
    }
    // The value is used as a C string, so an embedded zero ends it.
    return value->text.substr(0, value->text.find('\0'));
}

}  // namespace

std::filesystem::path WinePrefix() {
    // An empty WINEPREFIX counts as unset.
    if (const char* prefix = std::getenv("WINEPREFIX"); prefix && *prefix) {
        return prefix;
    }
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home ? home : "") / ".wine";
}

std::optional<std::string> FindSimulatorRoot(const std::filesystem::path& prefix, int& failure) {
    std::string readError;
    return FindSimulatorRoot(prefix, failure, readError);
}

std::optional<std::string> FindSimulatorRoot(int& failure) {
    return FindSimulatorRoot(WinePrefix(), failure);
}

void SetRootLookupAdvice(std::string advice) {
    RootLookupAdvice() = std::move(advice);
}

bool GetSimulatorRoot(std::string& root, std::string& message) {
    int failure = 0;
    std::string readError;
    std::optional<std::string> found = FindSimulatorRoot(WinePrefix(), failure, readError);
    if (!found) {
        message = RootLookupFailureText(failure == 1 ? kRootNotFoundInRegistry : kRootFolderMissing,
                                        readError);
        return false;
    }
    root = std::move(*found);
    return true;
}

bool LocateSimulatorFolder(const std::string& root, std::filesystem::path& hostFolder,
                           std::string& reason) {
    namespace fs = std::filesystem;
    const fs::path prefix = WinePrefix();
    const std::string names = "The registry of the Wine prefix " + prefix.string() +
                              " gives the simulator's folder as \"" + root + "\", ";
    const std::string remedy =
        " Correct its \"EXE Path\" with Wine's registry tool (the README says how) and try "
        "again.";
    if (!HasDriveLetter(root) || root.size() < 3 || (root[2] != '\\' && root[2] != '/')) {
        reason = names + "which is not a full Windows path with a drive letter." + remedy;
        return false;
    }
    std::error_code error;
    const std::string drive = ToLowerAscii(root.substr(0, 2));
    if (ResolveHostPath(root.substr(0, 3)).empty()) {
        reason = names + "but the prefix has no drive " + ToUpperAscii(drive) + " (" +
                 (prefix / "dosdevices" / drive).string() +
                 "). Add the drive in winecfg, or correct the path." + remedy;
        return false;
    }
    const HostPathLookup lookup = LookUpHostPath(root);
    if (!lookup.ambiguity.empty()) {
        reason = lookup.ambiguity;
        return false;
    }
    hostFolder = lookup.path;
    if (hostFolder.empty() || !fs::is_directory(hostFolder, error)) {
        reason = names + "but there is no such folder in the prefix." + remedy;
        hostFolder.clear();
        return false;
    }
    return true;
}

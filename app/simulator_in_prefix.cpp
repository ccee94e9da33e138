/*
 * Checks a Wine prefix step by step, from the folder through its registry file and the simulator's
 * entry to the matching host folder, and returns at the first step that fails with a sentence in
 * `problem`. Only the last step needs WINEPREFIX changed, so a scope guard swaps it there and puts
 * it back on return. The Windows build looks nowhere and returns a problem for every prefix.
 */
#include "app/simulator_in_prefix.h"

#include <cstdlib>
#include <optional>
#include <system_error>

#include "simulator/simulator_root.h"

namespace fs = std::filesystem;

#ifndef _WIN32
namespace {

// The folder is resolved through the drives of the prefix that WINEPREFIX
// names, so that one names `prefix` while it is looked in.
class PrefixForLookup {
  public:
    explicit PrefixForLookup(const fs::path& prefix) {
        // Copied into a string before setenv, which may invalidate the pointer getenv returned.
        if (const char* now = std::getenv("WINEPREFIX")) {
            previous_ = now;
        }
        ::setenv("WINEPREFIX", prefix.c_str(), 1);
    }
    ~PrefixForLookup() {
        if (previous_) {
            ::setenv("WINEPREFIX", previous_->c_str(), 1);
        } else {
            ::unsetenv("WINEPREFIX");
        }
    }
    PrefixForLookup(const PrefixForLookup&) = delete;
    PrefixForLookup& operator=(const PrefixForLookup&) = delete;

  private:
    // Empty when WINEPREFIX was not set at all, which the destructor restores by unsetting it; a
    // variable set to "" is kept as "".
    std::optional<std::string> previous_;
};

}  // namespace

SimulatorInPrefix FindSimulatorIn(const fs::path& prefix) {
    SimulatorInPrefix found;

    // With an error code these checks do not throw; a path that cannot be examined counts as
    // absent.
    std::error_code error;
    if (!fs::is_directory(prefix, error)) {
        found.problem = prefix.string() + " is not a folder.";
        return found;
    }
    if (!fs::exists(prefix / "system.reg", error)) {
        found.problem = prefix.string() +
                        " is not a Wine prefix: it has no system.reg, the registry Wine keeps "
                        "there.";
        return found;
    }
    int failure = 0;
    const std::optional<std::string> root = FindSimulatorRoot(prefix, failure);
    if (!root) {
        found.problem =
            failure == 1
                ? "The registry of the Wine prefix " + prefix.string() +
                      " names Flight Simulator 2002, but without a usable \"EXE Path\" (the "
                      "folder it is installed in)."
                : "No Flight Simulator 2002 is registered in the Wine prefix " + prefix.string() +
                      ": its setup did not run there, or the folder was copied in (the README "
                      "says how to record it).";
        return found;
    }
    found.root = *root;
    // Must outlive the call below; the change is visible to the whole process until this function
    // returns.
    PrefixForLookup lookup(prefix);
    if (!LocateSimulatorFolder(found.root, found.hostFolder, found.problem)) {
        // `root` stays filled here, so callers must ask found() rather than test `root`.
        found.hostFolder.clear();
    }
    return found;
}
#else
// Windows has no prefix: the simulator is where the machine's own registry
// says, and the main window offers no prefix to choose.
SimulatorInPrefix FindSimulatorIn(const fs::path& prefix) {
    SimulatorInPrefix found;
    found.problem = prefix.string() +
                    " is not looked in: on Windows the simulator is found "
                    "through the system's own registry.";
    return found;
}
#endif

#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

// Where the programs work when started from a desktop menu, in the home
// folder, or anywhere else that holds no rule files: a folder of their own
// below the user's data folder, made on first use and given the default rule
// files. Standard library and POSIX only, for both front ends.

// The folder a run works in, as a value the front ends settle once and hand
// down: a stage given it opens its files below it and starts its tools in it,
// wherever the process itself is.
class WorkingFolder {
  public:
    explicit WorkingFolder(std::filesystem::path path) : path_(std::move(path)) {}

    const std::filesystem::path& path() const { return path_; }
    // The file `name` below the folder.
    std::filesystem::path File(std::string_view name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

// The rule files a new working folder starts with.
inline constexpr const char* kDefaultRuleFiles[] = {"air_class.cfg", "air_nat.cfg", "tools.cfg"};

// $XDG_DATA_HOME/velmora, or ~/.local/share/velmora when XDG_DATA_HOME is
// unset, empty or relative (the XDG rules have a relative one ignored).
std::filesystem::path DefaultWorkingFolder();

// The default rule files: share/velmora beside the bin/ folder the running
// executable is in. That is where an install puts them, wherever its prefix
// is, and the build tree copies them to the same place beside its bin/, so
// one rule serves both and no path of the source tree is baked in. Empty
// when the running executable cannot be found.
std::filesystem::path DefaultRuleFolder();

// Makes `folder` (and every missing folder above it) owner-only, as the XDG
// rules ask of the user's data folders, then copies in each rule file of
// `defaults` that the folder lacks. A name already taken is never written
// over, not even by a dangling link, and a copy is complete before it takes
// its name. A default that is not there, or an empty `defaults`, is
// skipped: the folder still works once the user puts the file in. False with a reason when the
// folder cannot be made or a copy fails.
bool SeedWorkingFolder(const std::filesystem::path& folder, const std::filesystem::path& defaults,
                       std::string& error);

// Whether `folder` holds air_class.cfg, the one rule file without which
// nothing runs; any entry under the name counts, so that a folder the user
// set up is never passed over because its file is unreadable.
bool HoldsRuleFiles(const std::filesystem::path& folder);

// `folder` as a path from the root, without "." and ".." steps or a
// trailing slash, taken from the current folder when relative; links are
// kept as the user named them.
std::filesystem::path AbsoluteFolder(const std::filesystem::path& folder);

// Makes `prefix` the Wine prefix of this process (WINEPREFIX), and so of
// every tool it runs through Wine. A relative path is taken from the current
// folder.
void UseWinePrefix(const std::filesystem::path& prefix);

#pragma once

// What an install of Velmora holds, and a look at what one really holds.

#include <filesystem>
#include <set>
#include <string>

namespace install_testing {

// Every file an install puts below its prefix, by its path from there
// ("bin/velmora"): the two programs, the default rule files, the desktop
// entry, the icon at every size resources/ has it, and the notices.
std::set<std::string> ExpectedFiles();

// Every entry below `folder` that is not a folder, by its path from there.
std::set<std::string> FilesBelow(const std::filesystem::path& folder);

// The same path set with `prefix` put before each ("usr/" + "bin/velmora").
std::set<std::string> Below(const std::string& prefix, const std::set<std::string>& files);

}  // namespace install_testing

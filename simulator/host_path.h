#pragma once

#include <filesystem>
#include <string_view>

// Turns a Windows path of the prefix (drive letter, backslashes, any letter
// case) into the host path of the file: the drive through the prefix's
// dosdevices links, then every component matched without regard to case
// against the real folder entries. Empty components are skipped.
//
// A component that does not exist (a file about to be created) is kept as
// written. When the drive or a folder on the way cannot be found, the result
// is an empty path, which opens as a file that does not exist.
std::filesystem::path ResolveHostPath(std::string_view windowsPath);

// The same, below an explicit prefix folder.
std::filesystem::path ResolveHostPath(const std::filesystem::path& prefix,
                                      std::string_view windowsPath);

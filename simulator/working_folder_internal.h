#pragma once

// What both builds' SeedWorkingFolder (working_folder.cpp,
// working_folder_windows.cpp) do alike once the folder is there.

#include <filesystem>
#include <string>

// Copies in each rule file of `defaults` that `folder` lacks (see
// SeedWorkingFolder). False with a reason when a copy fails.
bool CopyMissingRuleFiles(const std::filesystem::path& folder,
                          const std::filesystem::path& defaults, std::string& error);

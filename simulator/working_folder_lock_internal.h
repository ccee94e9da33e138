#pragma once

// What the two halves of the lock files (working_folder_lock.cpp on Linux,
// working_folder_lock_windows.cpp) say alike: why TakeLockFile refuses a
// lock file, the same words whatever system call found it wrong.

#include <filesystem>
#include <string>

std::string LinkLockFileReason(const std::filesystem::path& file);
std::string NotARegularLockFileReason(const std::filesystem::path& file);
// `systemText` is the system's own words for its error.
std::string CannotOpenLockFileReason(const std::filesystem::path& file,
                                     const std::string& systemText);
std::string CannotLockLockFileReason(const std::filesystem::path& file,
                                     const std::string& systemText);

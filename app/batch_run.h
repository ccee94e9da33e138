#pragma once

#include "app/cli_options.h"

// Exit statuses of velmora-cli; 1 is EndProcess's, for the three failures
// that end the process wherever they happen.
inline constexpr int kExitComplete = 0;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitStageFailed = 3;
// Another run holds the working folder's lock.
inline constexpr int kExitFolderBusy = 4;

// Runs the four stages in the current folder as the windows would, with every
// message box on standard error, and returns the exit status.
int RunBatch(const CliOptions& options);

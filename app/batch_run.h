#pragma once

#include "app/cli_options.h"

// Exit statuses of velmora-cli; 1 is EndProcess's, for the three failures
// that end the process wherever they happen.
inline constexpr int kExitComplete = 0;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitStageFailed = 3;
// Another run holds the working folder's lock.
inline constexpr int kExitFolderBusy = 4;
// --restore found no such copy: a file that cannot be found, as for EndProcess.
inline constexpr int kExitNoCopy = 1;

// Runs the four stages in the current folder as the windows would, with every
// message box on standard error, and returns the exit status; or, with
// --restore, only puts a copy of the traffic file back.
int RunBatch(const CliOptions& options);

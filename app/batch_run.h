#pragma once

#include "app/cli_options.h"
#include "app/exit_status.h"
#include "simulator/working_folder.h"

// --restore found no such copy: a file that cannot be found.
inline constexpr int kExitNoCopy = kExitNotFound;

// Runs the four stages in `folder` as the windows would, with every
// message box on standard error, and returns the exit status; or, with
// --restore, only puts a copy of the traffic file back.
int RunBatch(const CliOptions& options, const WorkingFolder& folder);

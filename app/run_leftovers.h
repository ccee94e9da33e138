#pragma once

#include "simulator/working_folder.h"

// What runs that were killed left behind, removed by a run that holds the
// working folder's lock, so that no other run of this folder can be writing
// them: the hidden temporary files of every file this program writes in the
// working folder (".sccache.txt.a1B2c3"), none that a live writer still
// holds, and this user's run folders in the temporary folder whose runs have
// ended.
void RemoveLeftoversOfKilledRuns(const WorkingFolder& folder);

#include "simulator/run_command.h"

// Filled in with the process runner.

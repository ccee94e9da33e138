#include "simulator/carried_tools.h"

// Filled in with the embedded tools.

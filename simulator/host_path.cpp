#include "simulator/host_path.h"

// Filled in with the resolver.

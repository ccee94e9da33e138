#include "simulator/wine_registry.h"

#include "airports/directory_cache.h"

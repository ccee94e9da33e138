#include "airports/airport_directory.h"

#include "airports/nationalities.h"

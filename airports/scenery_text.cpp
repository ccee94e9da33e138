#include "airports/scenery_text.h"

#include "tools/formats/traffic_compiler.h"

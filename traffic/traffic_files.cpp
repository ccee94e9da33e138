#include "traffic/traffic_files.h"

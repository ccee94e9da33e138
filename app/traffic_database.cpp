#include "app/traffic_database.h"

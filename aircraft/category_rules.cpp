#include "aircraft/category_rules.h"

#include "tools/formats/afd_file.h"

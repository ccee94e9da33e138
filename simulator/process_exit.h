#pragma once

// The only way the program ends itself. A missing simulator root, a missing
// air_class.cfg and a traffic text file that cannot be created end the whole
// process here, after their message; death tests watch for exit code 1.
[[noreturn]] void EndProcess(int exitCode);

#pragma once

// The only way the program ends itself. A missing simulator root and a
// missing air_class.cfg end the whole process here, after their message;
// death tests watch for exit code 1.
[[noreturn]] void EndProcess(int exitCode);

// Registers `cleanup` to run when the process ends through EndProcess, an
// interrupt (simulator/interrupts.h) or a normal exit; each runs once.
void AddExitCleanup(void (*cleanup)());

// Runs the registered cleanups now, once; later calls do nothing.
void RunExitCleanups();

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

// Past a file-size limit (ulimit -f) a write would end the process at once,
// without a word and leaving its temporary file behind; after this call such a
// write fails with EFBIG and is reported like any other failed write. Every
// program calls it first.
void FailWritesPastFileSizeLimit();

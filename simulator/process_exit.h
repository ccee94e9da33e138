#pragma once

// Ends the process at once, after the registered cleanups. Only a program's
// own main may call it (the carried tools do, without the simulator's root):
// library code hands its failures back, and the front ends choose the exit
// status (app/exit_status.h).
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

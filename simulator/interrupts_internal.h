#pragma once

// Between the interrupt handling both builds share (interrupts_common.cpp)
// and the half of each build (interrupts.cpp with signals, interrupts_windows.cpp
// with the console's events).

#include <atomic>

// The interrupt that arrived while it had to wait; 0 when none did.
extern std::atomic<int> pendingInterrupt;
extern std::atomic<bool> interruptHandlingInstalled;
// How many DeferInterrupts and HoldInterrupts live now.
extern std::atomic<int> interruptsDeferred;

// Ends the program as the interrupt `signalNumber` would have without a
// handler. Each build's own.
[[noreturn]] void EndBySignal(int signalNumber);

// Ends the tool that runs now, with everything it started, and says whether
// one did. Each build's own.
bool EndRunningTool(int signalNumber);

// What the handler does with the interrupt `signalNumber`: ends the tool that
// runs and keeps the interrupt pending for the stage, keeps it pending while
// interrupts are deferred, or else says that the program is to end now
// (false).
bool KeepInterruptWaiting(int signalNumber);

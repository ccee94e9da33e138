// What the interrupt handling of both builds shares: the pending interrupt,
// the holds and deferrals, and what happens once one ends. How an interrupt
// arrives, how a tool is ended and how the program ends are each build's own.

#include "simulator/interrupts.h"
#include "simulator/interrupts_internal.h"
#include "simulator/process_exit.h"

std::atomic<int> pendingInterrupt{0};
std::atomic<bool> interruptHandlingInstalled{false};
std::atomic<int> interruptsDeferred{0};

bool KeepInterruptWaiting(int signalNumber) {
    if (!EndRunningTool(signalNumber) && interruptsDeferred.load() == 0) {
        return false;
    }
    int expected = 0;
    pendingInterrupt.compare_exchange_strong(expected, signalNumber);
    return true;
}

bool InterruptHandlingInstalled() {
    return interruptHandlingInstalled.load();
}

int PendingInterrupt() {
    return pendingInterrupt.load();
}

void EndIfInterrupted() {
    const int signalNumber = pendingInterrupt.load();
    if (signalNumber == 0) {
        return;
    }
    RunExitCleanups();
    EndBySignal(signalNumber);
}

DeferInterrupts::DeferInterrupts() {
    interruptsDeferred.fetch_add(1);
}

DeferInterrupts::~DeferInterrupts() {
    interruptsDeferred.fetch_sub(1);
}

HoldInterrupts::HoldInterrupts() : pendingBefore_(pendingInterrupt.load() != 0) {
    interruptsDeferred.fetch_add(1);
}

HoldInterrupts::~HoldInterrupts() {
    interruptsDeferred.fetch_sub(1);
    // One that came before the hold is the business of whoever holds it.
    const int signalNumber = pendingInterrupt.load();
    if (pendingBefore_ || signalNumber == 0) {
        return;
    }
    if (!EndRunningTool(signalNumber) && interruptsDeferred.load() == 0) {
        EndIfInterrupted();
    }
}

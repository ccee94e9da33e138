// What the interrupt handling of both builds shares: the pending interrupt,
// the holds and deferrals, and what happens once one ends. How an interrupt
// arrives, how a tool is ended and how the program ends are each build's own.

#include <signal.h>

#include "simulator/interrupts.h"
#include "simulator/interrupts_internal.h"
#include "simulator/process_exit.h"

std::atomic<int> pendingInterrupt{0};
std::atomic<bool> interruptHandlingInstalled{false};
std::atomic<int> interruptsDeferred{0};

namespace {

// The desktop program's Cancel, and whether the stage has taken it.
std::atomic<bool> cancelled{false};
std::atomic<bool> cancelSeen{false};

}  // namespace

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
    if (const int signalNumber = pendingInterrupt.load(); signalNumber != 0) {
        return signalNumber;
    }
    if (!cancelled.load()) {
        return 0;
    }
    // Whoever asks stops: the stage has taken the Cancel.
    cancelSeen.store(true);
    return SIGINT;
}

void CancelStage() {
    // Set before the tool is looked for, as the runner records the tool
    // before it reads this (in HoldInterrupts): one of the two sees the other.
    cancelled.store(true);
    EndRunningTool(SIGINT);
}

bool StageCancelled() {
    return cancelSeen.load();
}

void ResumeStages() {
    cancelled.store(false);
    cancelSeen.store(false);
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
    // A Cancel that came while the tool started.
    if (cancelled.load()) {
        EndRunningTool(SIGINT);
    }
    // One that came before the hold is the business of whoever holds it.
    const int signalNumber = pendingInterrupt.load();
    if (pendingBefore_ || signalNumber == 0) {
        return;
    }
    if (!EndRunningTool(signalNumber) && interruptsDeferred.load() == 0) {
        EndIfInterrupted();
    }
}

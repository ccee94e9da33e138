#include "simulator/interrupts.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>

#include "simulator/process_exit.h"

namespace {

constexpr int kInterruptSignals[] = {SIGINT, SIGTERM, SIGHUP};

std::atomic<pid_t> runningGroup{0};
std::atomic<int> pendingSignal{0};
std::atomic<bool> installed{false};
std::atomic<int> deferring{0};
std::atomic<bool> cancelled{false};
std::atomic<bool> cancelSeen{false};

[[noreturn]] void EndBySignal(int signalNumber) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signalNumber, &action, nullptr);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, signalNumber);
    sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    raise(signalNumber);
    _exit(128 + signalNumber);
}

void OnInterrupt(int signalNumber) {
    const pid_t group = runningGroup.load();
    if (group > 0) {
        // SIGKILL: a tool that caught a polite signal could go on writing
        // after the stage has put the user's files back.
        kill(-group, SIGKILL);
        int expected = 0;
        pendingSignal.compare_exchange_strong(expected, signalNumber);
        return;
    }
    if (deferring.load() > 0) {
        int expected = 0;
        pendingSignal.compare_exchange_strong(expected, signalNumber);
        return;
    }
    EndBySignal(signalNumber);
}

}  // namespace

void InstallInterruptHandling() {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    for (int signalNumber : kInterruptSignals) {
        sigaddset(&action.sa_mask, signalNumber);
    }
    action.sa_flags = SA_RESTART;
    for (int signalNumber : kInterruptSignals) {
        sigaction(signalNumber, &action, nullptr);
    }
    installed.store(true);
}

bool InterruptHandlingInstalled() {
    return installed.load();
}

int PendingInterrupt() {
    if (const int signalNumber = pendingSignal.load(); signalNumber != 0) {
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
    // Set before the group is read, as the runner sets the group before it
    // reads this (in HoldInterrupts): one of the two sees the other.
    cancelled.store(true);
    if (const pid_t group = runningGroup.load(); group > 0) {
        kill(-group, SIGKILL);
    }
}

bool StageCancelled() {
    return cancelSeen.load();
}

void ResumeStages() {
    cancelled.store(false);
    cancelSeen.store(false);
}

void EndIfInterrupted() {
    const int signalNumber = pendingSignal.load();
    if (signalNumber == 0) {
        return;
    }
    RunExitCleanups();
    EndBySignal(signalNumber);
}

void SetRunningToolGroup(pid_t group) {
    runningGroup.store(group);
}

DeferInterrupts::DeferInterrupts() {
    deferring.fetch_add(1);
}

DeferInterrupts::~DeferInterrupts() {
    deferring.fetch_sub(1);
}

HoldInterrupts::HoldInterrupts() : pendingBefore_(pendingSignal.load() != 0) {
    deferring.fetch_add(1);
}

HoldInterrupts::~HoldInterrupts() {
    deferring.fetch_sub(1);
    // A Cancel that came while the tool started.
    if (const pid_t group = runningGroup.load(); cancelled.load() && group > 0) {
        kill(-group, SIGKILL);
    }
    // One that came before the hold is the business of whoever holds it.
    if (pendingBefore_ || pendingSignal.load() == 0) {
        return;
    }
    if (const pid_t group = runningGroup.load(); group > 0) {
        kill(-group, SIGKILL);
    } else if (deferring.load() == 0) {
        EndIfInterrupted();
    }
}

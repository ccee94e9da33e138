// Ctrl+C, Ctrl+Break and the closing of the console, handled as the Linux
// build handles its signals (interrupts.cpp): the tool that runs is ended
// with everything it started (its job object), and the program ends only
// once the stage has put the user's files back.

#include <windows.h>

#include <signal.h>

#include <atomic>
#include <cstdio>

#include "simulator/interrupts.h"
#include "simulator/process_exit.h"

namespace {

std::atomic<HANDLE> runningJob{nullptr};
std::atomic<int> pendingSignal{0};
std::atomic<bool> installed{false};
std::atomic<int> deferring{0};
std::atomic<bool> cancelled{false};
std::atomic<bool> cancelSeen{false};

// What Windows ends a program with that Ctrl+C ended.
constexpr UINT kControlCExit = 0xC000013A;

[[noreturn]] void EndBySignal(int) {
    std::fflush(nullptr);
    ExitProcess(kControlCExit);
}

void EndRunningTool(HANDLE job, int signalNumber) {
    TerminateJobObject(job, static_cast<UINT>(128 + signalNumber));
}

BOOL WINAPI OnControl(DWORD event) {
    const int signalNumber = event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? SIGINT : SIGTERM;
    // Windows ends the process once this returns from a closed console (or
    // a few seconds later, whatever it returns), so there the stage must
    // finish putting the files back while this waits: the stage ends the
    // process itself, through EndIfInterrupted.
    const bool endsOnReturn = event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT;
    bool waiting = false;
    if (const HANDLE job = runningJob.load()) {
        EndRunningTool(job, signalNumber);
        int expected = 0;
        pendingSignal.compare_exchange_strong(expected, signalNumber);
        waiting = true;
    } else if (deferring.load() > 0) {
        int expected = 0;
        pendingSignal.compare_exchange_strong(expected, signalNumber);
        waiting = true;
    }
    if (!waiting) {
        EndBySignal(signalNumber);
    }
    if (endsOnReturn) {
        Sleep(INFINITE);
    }
    return TRUE;
}

}  // namespace

void InstallInterruptHandling() {
    SetConsoleCtrlHandler(OnControl, TRUE);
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
    // Set before the job is read, as the runner sets the job before it
    // reads this (in HoldInterrupts): one of the two sees the other.
    cancelled.store(true);
    if (const HANDLE job = runningJob.load()) {
        EndRunningTool(job, SIGINT);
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

void SetRunningToolJob(void* job) {
    runningJob.store(static_cast<HANDLE>(job));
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
    if (const HANDLE job = runningJob.load(); cancelled.load() && job) {
        EndRunningTool(job, SIGINT);
    }
    // One that came before the hold is the business of whoever holds it.
    const int signalNumber = pendingSignal.load();
    if (pendingBefore_ || signalNumber == 0) {
        return;
    }
    if (const HANDLE job = runningJob.load()) {
        EndRunningTool(job, signalNumber);
    } else if (deferring.load() == 0) {
        EndIfInterrupted();
    }
}

/*
 * Routes SIGINT, SIGTERM and SIGHUP to a handler that ends the process unless KeepInterruptWaiting
 * holds the signal back. SetRunningToolGroup publishes the tool's process group in an atomic, from
 * which EndRunningTool takes the group to kill.
 */
#include "simulator/interrupts.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>

#include "simulator/interrupts_internal.h"

namespace {

constexpr int kInterruptSignals[] = {SIGINT, SIGTERM, SIGHUP};

std::atomic<pid_t> runningGroup{0};

void OnInterrupt(int signalNumber) {
    if (!KeepInterruptWaiting(signalNumber)) {
        EndBySignal(signalNumber);
    }
}

}  // namespace

[[noreturn]] void EndBySignal(int signalNumber) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signalNumber, &action, nullptr);
    sigset_t unblock;
    // A signal is blocked while its own handler runs, so without this raise would leave it pending
    // and SIGINT would end in exit code 130.
    sigemptyset(&unblock);
    sigaddset(&unblock, signalNumber);
    sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    raise(signalNumber);
    _exit(128 + signalNumber);
}

bool EndRunningTool(int) {
    const pid_t group = runningGroup.load();
    // Zero must not reach kill, where it means the caller's own group.
    if (group <= 0) {
        return false;
    }
    // SIGKILL: a tool that caught a polite signal could go on writing after
    // the stage has put the user's files back.
    kill(-group, SIGKILL);
    return true;
}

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
    interruptHandlingInstalled.store(true);
}

void SetRunningToolGroup(pid_t group) {
    runningGroup.store(group);
}

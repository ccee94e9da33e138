// Ctrl+C, Ctrl+Break and the closing of the console, handled as the Linux
// build handles its signals (interrupts.cpp): the tool that runs is ended
// with everything it started (its job object), and the program ends only
// once the stage has put the user's files back.

#include <windows.h>

#include <signal.h>

#include <atomic>
#include <cstdio>

#include "simulator/interrupts.h"
#include "simulator/interrupts_internal.h"

namespace {

std::atomic<HANDLE> runningJob{nullptr};

// What Windows ends a program with that Ctrl+C ended.
constexpr UINT kControlCExit = 0xC000013A;

BOOL WINAPI OnControl(DWORD event) {
    const int signalNumber = event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? SIGINT : SIGTERM;
    // Windows ends the process once this returns from a closed console (or
    // a few seconds later, whatever it returns), so there the stage must
    // finish putting the files back while this waits: the stage ends the
    // process itself, through EndIfInterrupted.
    const bool endsOnReturn = event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT;
    if (!KeepInterruptWaiting(signalNumber)) {
        EndBySignal(signalNumber);
    }
    if (endsOnReturn) {
        Sleep(INFINITE);
    }
    return TRUE;
}

}  // namespace

[[noreturn]] void EndBySignal(int) {
    std::fflush(nullptr);
    ExitProcess(kControlCExit);
}

bool EndRunningTool(int signalNumber) {
    const HANDLE job = runningJob.load();
    if (!job) {
        return false;
    }
    TerminateJobObject(job, static_cast<UINT>(128 + signalNumber));
    return true;
}

void InstallInterruptHandling() {
    SetConsoleCtrlHandler(OnControl, TRUE);
    interruptHandlingInstalled.store(true);
}

void SetRunningToolJob(void* job) {
    runningJob.store(static_cast<HANDLE>(job));
}

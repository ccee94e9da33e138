#pragma once

#include <sys/types.h>

// What SIGINT, SIGTERM and SIGHUP do to a front end that installs this; on
// Windows, Ctrl+C and Ctrl+Break, taken as SIGINT, and the console closed
// (or the user logging off), taken as SIGTERM (interrupts_windows.cpp).
//
// While a tool runs, the tool is ended together with everything it started
// (its process group), and the program ends only once the stage that ran it
// has put the user's files back: the stage sees a tool that failed, undoes
// what it began, and calls EndIfInterrupted on its way out. With no tool
// running the program ends at once, as without a handler: every file of the
// user's is replaced by a rename, so it is the old one or the whole new one,
// and what a killed run leaves in the temporary folder the next run removes.
void InstallInterruptHandling();

// Whether InstallInterruptHandling ran; only then do tools get a process
// group of their own, which would otherwise keep a terminal's Ctrl+C from
// reaching them.
bool InterruptHandlingInstalled();

// The signal that arrived while a tool ran; 0 when none did. A window's
// Cancel (CancelStage) reads as SIGINT here, so that the stage stops as it
// would for Ctrl+C: whoever finds it here stops the stage.
int PendingInterrupt();

// Ends the program (the exit cleanups, then the signal's own default action)
// when a signal is pending; returns otherwise, after a Cancel too: the
// program that offered it goes on.
void EndIfInterrupted();

// The desktop program's Cancel, from any thread: what Ctrl+C does to the
// stage that runs, without the end of the program. The running tool is ended
// with its process group, no further tool starts, and the stage stops at its
// next step, undoing what it began, until ResumeStages.
void CancelStage();
// Whether a Cancel since the last ResumeStages was taken: PendingInterrupt
// told the stage of it, and the stage stopped. A Cancel that came after the
// stage's last step was not: the stage is complete.
bool StageCancelled();
// For the next procedure, once the cancelled one has returned.
void ResumeStages();

#ifdef _WIN32
// For the process runner: the job object (a HANDLE) that holds the tool that
// runs now, nullptr once it has ended.
void SetRunningToolJob(void* job);
#else
// For the process runner: the process group of the tool that runs now, 0
// once it has ended.
void SetRunningToolGroup(pid_t group);
#endif

// While one lives, an interrupt that arrives with no tool running waits too,
// as one during a tool's run does: for work that moves the user's files in
// steps (two files renamed as a pair, files set aside and put back), where
// ending between the steps would leave a mix. The stage calls
// EndIfInterrupted once the steps are done or undone.
class DeferInterrupts {
  public:
    DeferInterrupts();
    ~DeferInterrupts();
    DeferInterrupts(const DeferInterrupts&) = delete;
    DeferInterrupts& operator=(const DeferInterrupts&) = delete;
};

// While one lives, an interrupt waits for a few steps that must not be cut in
// two: a folder made or removed together with its lock, a tool started and
// its process group handed to the handler. Blocking the signals would not do:
// that holds them off one thread only, and the desktop program has more,
// any of which may take them. When the hold ends, an interrupt that arrived
// meanwhile is acted on as if it arrived then: the tool that now runs is
// ended, or, with nothing else holding it, the program ends.
class HoldInterrupts {
  public:
    HoldInterrupts();
    ~HoldInterrupts();
    HoldInterrupts(const HoldInterrupts&) = delete;
    HoldInterrupts& operator=(const HoldInterrupts&) = delete;

  private:
    bool pendingBefore_;
};

// Interrupts held over steps that must not be cut in two, in a process with
// a second thread that does not block them, as the desktop program has: the
// signal, sent to the process, may be taken by either thread. Each case runs
// in a child process of its own, since the handler is the process's.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "simulator/interrupts.h"

namespace {

// A thread that idles until the process ends, with every signal open to it.
void StartIdleThread() {
    std::thread([] {
        sigset_t none;
        sigemptyset(&none);
        pthread_sigmask(SIG_SETMASK, &none, nullptr);
        for (;;) {
            pause();
        }
    }).detach();
}

// Sends `signalNumber` to the process and waits until a thread has taken it.
void Interrupt(int signalNumber) {
    kill(getpid(), signalNumber);
    for (int wait = 0; wait < 10000 && PendingInterrupt() != signalNumber; ++wait) {
        usleep(1000);
    }
}

TEST(HoldInterruptsDeathTest, AnInterruptWaitsForTheHoldAndThenEndsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            InstallInterruptHandling();
            StartIdleThread();
            {
                HoldInterrupts held;
                Interrupt(SIGTERM);
                std::fputs("held through the interrupt\n", stderr);
            }
            std::fputs("went on after the hold\n", stderr);
            std::exit(0);
        },
        ::testing::KilledBySignal(SIGTERM), "held through the interrupt\n$");
}

TEST(HoldInterruptsDeathTest, AnInterruptDuringAToolsStartEndsTheToolAndWaitsForTheStage) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            InstallInterruptHandling();
            StartIdleThread();
            pid_t tool = 0;
            {
                HoldInterrupts held;
                tool = fork();
                if (tool == 0) {
                    setpgid(0, 0);
                    execlp("sleep", "sleep", "30", static_cast<char*>(nullptr));
                    _exit(127);
                }
                // Before the handler knows the tool's group.
                Interrupt(SIGINT);
                setpgid(tool, tool);
                SetRunningToolGroup(tool);
            }
            int status = 0;
            waitpid(tool, &status, 0);
            SetRunningToolGroup(0);
            const bool toolKilled = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
            std::exit(toolKilled && PendingInterrupt() == SIGINT ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace

#include "app/main_app.h"
#include "simulator/interrupts.h"
#include "simulator/process_exit.h"

#ifdef _WIN32
#include <windows.h>

#include <cstdio>

// velmora.exe is a window program, which Windows starts without a console:
// started from one, it writes its help, version and usage errors there,
// unless they were sent elsewhere (a file, a pipe) already.
static void WriteToStartingConsole() {
    const bool unsent =
        GetStdHandle(STD_OUTPUT_HANDLE) == nullptr && GetStdHandle(STD_ERROR_HANDLE) == nullptr;
    if (unsent && AttachConsole(ATTACH_PARENT_PROCESS)) {
        std::freopen("CONOUT$", "w", stdout);
        std::freopen("CONOUT$", "w", stderr);
    }
}
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
    WriteToStartingConsole();
#endif
    if (const std::optional<int> answered = AnswerInformationOptions(argc, argv)) {
        return *answered;
    }
    FailWritesPastFileSizeLimit();
    InstallInterruptHandling();
    CMainApp application(argc, argv);
    return application.InitInstance();
}

#include "app/main_app.h"
#include "simulator/interrupts.h"
#include "simulator/process_exit.h"

#ifdef _WIN32
#include <windows.h>

#include <cstdio>

// velmora.exe is a window program, which Windows starts without a console:
// started from one, it answers --help and --version there, unless its output
// was sent elsewhere (a file, a pipe) already. The windows then let the
// console go, so that its Ctrl+C and its closing are not theirs.
static bool WriteToStartingConsole() {
    const bool unsent =
        GetStdHandle(STD_OUTPUT_HANDLE) == nullptr && GetStdHandle(STD_ERROR_HANDLE) == nullptr;
    if (!unsent || !AttachConsole(ATTACH_PARENT_PROCESS)) {
        return false;
    }
    std::freopen("CONOUT$", "w", stdout);
    std::freopen("CONOUT$", "w", stderr);
    return true;
}
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
    const bool attached = WriteToStartingConsole();
#endif
    if (const std::optional<int> answered = AnswerInformationOptions(argc, argv)) {
        return *answered;
    }
#ifdef _WIN32
    if (attached) {
        FreeConsole();
    }
#endif
    FailWritesPastFileSizeLimit();
    InstallInterruptHandling();
    CMainApp application(argc, argv);
    return application.InitInstance();
}

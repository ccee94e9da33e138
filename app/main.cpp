#include <csignal>

#include "app/main_app.h"
#include "simulator/interrupts.h"

int main(int argc, char** argv) {
    if (const std::optional<int> answered = AnswerInformationOptions(argc, argv)) {
        return *answered;
    }
    // Under a file-size limit a write past it must fail and be reported
    // like any other, not end the program without a word.
    std::signal(SIGXFSZ, SIG_IGN);
    InstallInterruptHandling();
    CMainApp application(argc, argv);
    return application.InitInstance();
}

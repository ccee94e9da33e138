
#include "app/main_app.h"
#include "simulator/interrupts.h"
#include "simulator/process_exit.h"

int main(int argc, char** argv) {
    if (const std::optional<int> answered = AnswerInformationOptions(argc, argv)) {
        return *answered;
    }
    FailWritesPastFileSizeLimit();
    InstallInterruptHandling();
    CMainApp application(argc, argv);
    return application.InitInstance();
}

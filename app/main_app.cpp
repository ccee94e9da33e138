#include "app/main_app.h"

#include "app/console_dialog.h"
#include "app/dialog_support.h"
#include "app/main_dialog.h"
#include "app/qt_message_presenter.h"
#include "simulator/working_folder_lock.h"

CMainApp::CMainApp(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QString::fromLatin1(kProductName));
    setApplicationVersion(QStringLiteral("0.6"));
    setWindowIcon(ProgramIcon());
}

int CMainApp::InitInstance() {
    // Ownerless messages (registry lookup, tool extraction, process start)
    // become message boxes for the life of the main window, and a tool shown
    // with its console writes into a window of its own.
    QtMessagePresenter presenter;
    MessagePresenter* previous = InstallMessagePresenter(&presenter);
    // Two runs in one working folder would read each other's temp.sca and
    // traffic text files as their own.
    WorkingFolderLock lock;
    if (std::string refusal; !lock.Acquire(refusal)) {
        ShowMessageWithoutOwner(refusal, kProductName, MessageIcon::Error);
        InstallMessagePresenter(previous);
        return 4;
    }
    QtConsoleOutput console;
    {
        CMainDialog dialog;
        dialog.exec();
    }
    InstallMessagePresenter(previous);
    return 0;
}

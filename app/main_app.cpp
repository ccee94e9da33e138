#include "app/main_app.h"

#include "app/dialog_support.h"
#include "app/main_dialog.h"
#include "app/qt_message_presenter.h"

CMainApp::CMainApp(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QString::fromLatin1(kProductName));
    setApplicationVersion(QStringLiteral("0.6"));
    setWindowIcon(ProgramIcon());
}

int CMainApp::InitInstance() {
    // Ownerless messages (registry lookup, tool extraction, process start)
    // become message boxes for the life of the main window.
    QtMessagePresenter presenter;
    MessagePresenter* previous = InstallMessagePresenter(&presenter);
    {
        CMainDialog dialog;
        dialog.exec();
    }
    InstallMessagePresenter(previous);
    return 0;
}

#include <QApplication>

#include "app/main_dialog.h"
#include "app/qt_message_presenter.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QtMessagePresenter presenter;
    InstallMessagePresenter(&presenter);
    CMainDialog dialog;
    dialog.exec();
    InstallMessagePresenter(nullptr);
    return 0;
}

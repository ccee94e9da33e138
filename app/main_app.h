#pragma once

#include <QApplication>

// The desktop program: it shows the main window and ends when that closes.
class CMainApp : public QApplication {
    Q_OBJECT

  public:
    CMainApp(int& argc, char** argv);

    // Runs the main window modally and returns the program's exit code.
    int InitInstance();
};

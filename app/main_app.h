#pragma once

#include <QApplication>
#include <QSettings>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The desktop program: it shows the main window and ends when that closes.
class CMainApp : public QApplication {
    Q_OBJECT

  public:
    CMainApp(int& argc, char** argv);

    // Runs the main window modally and returns the program's exit code.
    int InitInstance();

  private:
    // The arguments after the program's name that Qt did not take, as bytes.
    std::vector<std::string> arguments_;
};

// Answers --help and --version on standard output before any window system
// is needed, so that both work over ssh too. The exit code when one of them
// was asked for.
std::optional<int> AnswerInformationOptions(int argc, char** argv);

// Takes the arguments after the program's name (Qt's own options already
// removed) and settles the working folder and the Wine prefix as both front
// ends do, with the prefix and folder last named on the command line, kept in
// `settings`, standing in when none is named. The exit code when the program
// must end instead: 2 after a usage error on standard error, 1 after a
// message box when the working folder cannot be entered or made.
std::optional<int> StartDesktop(const std::vector<std::string>& arguments, QSettings& settings,
                                std::filesystem::path& folder);

#pragma once

#include <QDialog>
#include <QPointer>
#include <string>
#include <string_view>

#include "simulator/run_command.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

// The console of a carried tool that runs with "Hide Compiler" cleared: what
// the tool writes, line by line as it comes, and how it ended. It stands in
// front of the window that ran the tool and stays open after the tool has
// ended, so that its messages can be read; that window takes input again once
// the console is closed.
class CConsoleDialog : public QDialog {
    Q_OBJECT

  public:
    CConsoleDialog(const std::string& commandLine, QWidget* parent);

    // Bytes of the tool's output; a line shows once its line end has come.
    void AddOutput(std::string_view bytes);
    // Shows the rest of the output and how the tool ended.
    void Finish(int exitCode);

  private:
    void AddLine(std::string_view line);

    std::string partialLine_;
    QPlainTextEdit* text_;
    QLabel* state_;
    QPushButton* close_;
};

// The desktop program's console output: each shown tool gets a console
// window on top of the window that ran it. While the run waits for the tool,
// the windows repaint but take no input, so no command starts meanwhile.
class QtConsoleOutput : public ConsoleOutput {
  public:
    // Installs itself for its lifetime.
    QtConsoleOutput();
    ~QtConsoleOutput() override;
    QtConsoleOutput(const QtConsoleOutput&) = delete;
    QtConsoleOutput& operator=(const QtConsoleOutput&) = delete;

    void Begin(const std::string& commandLine) override;
    void Write(std::string_view bytes) override;
    void Waiting() override;
    void End(int exitCode) override;

    // The console of the last tool, while its window exists.
    CConsoleDialog* console() const { return console_; }

  private:
    ConsoleOutput* previous_;
    QPointer<CConsoleDialog> console_;
};

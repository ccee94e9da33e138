#pragma once

#include <QDialog>
#include <QPointer>
#include <memory>
#include <string>
#include <string_view>

#include "simulator/run_command.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The console of a carried tool that runs with "Hide Compiler" cleared: what
// the tool writes, line by line as it comes, and how it ended. Captioned with
// the tool's name and what it does, it stands beside the window that ran the
// tool (below it, when the screen has no room beside it), so that the
// window's own messages do not hide it. After a tool that failed it stays
// open, so that its messages can be read; after one that succeeded it closes
// itself a moment later, unless "Close when the tool succeeds" is cleared.
// The window that ran the tool takes input again once the console is closed.
class CConsoleDialog : public QDialog {
    Q_OBJECT

  public:
    // How long a console stays after a tool that succeeded.
    static constexpr int kCloseDelayMilliseconds = 1500;

    // `caption` is the tool's name ("Traffic decompiler"); without one the
    // console is captioned with the command line.
    CConsoleDialog(const std::string& caption, const std::string& commandLine,
                   bool closesAfterSuccess, QWidget* parent);

    // Bytes of the tool's output; a line shows once its line end has come.
    void AddOutput(std::string_view bytes);
    // Shows the rest of the output and how the tool ended.
    void Finish(int exitCode);

  signals:
    // The user ticked or cleared "Close when the tool succeeds".
    void closesAfterSuccessChanged(bool closes);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void AddLine(std::string_view line);

    std::string partialLine_;
    QLineEdit* command_;
    QPlainTextEdit* text_;
    QLabel* state_;
    QCheckBox* closeAfterSuccess_;
    QPushButton* close_;
    bool placed_ = false;
};

// The desktop program's console output: each shown tool gets a console
// window of the window that ran it. While the run waits for the tool on the
// windows' thread, the windows repaint but take no input, so no command
// starts meanwhile; a run on a worker thread hands the console its output
// on the windows' thread.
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

    // Whether the consoles close themselves after a tool that succeeded: on
    // unless the user cleared it in a console, which Velmora's settings then
    // remember. Setting it here changes the settings not.
    bool closesAfterSuccess() const { return *closesAfterSuccess_; }
    void SetClosesAfterSuccess(bool closes) { *closesAfterSuccess_ = closes; }

  private:
    void Begin(const std::string& caption, const std::string& commandLine);

    ConsoleOutput* previous_;
    QPointer<CConsoleDialog> console_;
    // Shared with the consoles, which may outlive this.
    std::shared_ptr<bool> closesAfterSuccess_;
};

#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <functional>

class QMessageBox;
class QWidget;

// One per window: runs its long procedures one at a time and shows that the
// window works meanwhile. The procedures let the window's events run now and
// then; a command that arrives then is ignored, so that no second procedure
// starts on the state the first one is using. Meanwhile the window's buttons,
// check boxes and drop-down lists are shown disabled, the busy cursor is over
// it, and a request to close it is answered ("Velmora is still importing;
// ...") and carried out once the procedure is done.
class ProcedureRunner {
  public:
    explicit ProcedureRunner(QWidget& window) : window_(window) {}
    ~ProcedureRunner();
    ProcedureRunner(const ProcedureRunner&) = delete;
    ProcedureRunner& operator=(const ProcedureRunner&) = delete;

    bool running() const { return running_; }

    // Runs `procedure` unless one is running already; `activity` ("importing")
    // is what the answer to a close request says Velmora is doing. Commands
    // that only open a window or the editor pass no activity: they run
    // without the busy look.
    void Run(const QString& activity, const std::function<void()>& procedure);
    // While a procedure runs: answers the close request once, keeps `close`
    // to do after the procedure, and returns true. Otherwise false, and the
    // caller closes now.
    bool DeferClose(std::function<void()> close);
    // Enables `control` now, or, while a procedure runs, when it is done, so
    // that no button can be pressed in the middle of it.
    void Enable(QWidget& control);

    // The busy cursor over the program while `work` runs: the one place that
    // sets it, for work that is not a procedure of its own (building a big
    // window) as for the procedures.
    static void ShowBusyWhile(const std::function<void()>& work);

  private:
    QWidget& window_;
    bool running_ = false;
    QString activity_;
    std::function<void()> close_;
    QList<QPointer<QWidget>> disabled_;
    QList<QPointer<QWidget>> enableAfter_;
    QPointer<QMessageBox> notice_;
};

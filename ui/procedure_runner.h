#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

#include "core/window_sink.h"

class QMessageBox;
class QProgressBar;
class QPushButton;
class QWidget;

// One per window: runs its long procedures one at a time and shows that the
// window works meanwhile. Meanwhile the window's buttons, check boxes and
// drop-down lists are shown disabled, the busy cursor is over it, and a
// request to close it is answered ("Velmora is still importing; ...") and
// carried out once the procedure is done.
//
// The long part of a procedure runs on a worker thread (OffThread), while
// the window's events run: the windows move, resize and repaint, and the
// window's Cancel button stops the work as Ctrl+C stops the batch program's
// (the running tool is ended, the stage undoes what it began), without
// ending the program. Whatever the work fills, the window leaves alone until
// OffThread has returned.
class ProcedureRunner {
  public:
    explicit ProcedureRunner(QWidget& window) : window_(window) {}
    ~ProcedureRunner();
    ProcedureRunner(const ProcedureRunner&) = delete;
    ProcedureRunner& operator=(const ProcedureRunner&) = delete;

    bool running() const { return running_; }

    // Puts the progress bar and the Cancel button beside `statusLine`, the
    // line where the window shows its progress or its result; both show
    // only while work runs off the window's thread. A cancelled run leaves
    // its note there.
    void AddProgressRow(QWidget& statusLine);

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

    // Within a procedure: runs `work` on a worker thread, with the progress
    // bar and Cancel shown, and returns what it returns once it has ended;
    // the window's events run meanwhile. The thread lives until `work`
    // returns, and so outlives every tool that `work` waits for (the tools
    // end with the thread that started them). An exception of `work` comes
    // out here.
    template <class Work>
    auto OffThread(Work&& work) -> std::invoke_result_t<Work&> {
        using Result = std::invoke_result_t<Work&>;
        if constexpr (std::is_void_v<Result>) {
            RunOffThread([&] { work(); });
        } else {
            std::optional<Result> result;
            RunOffThread([&] { result.emplace(work()); });
            return std::move(*result);
        }
    }
    // Whether the last work run off the thread was cancelled.
    bool cancelled() const { return cancelled_; }

    // The bar, on the window's thread, as the work reports its progress:
    // filled to `done` of `total`, or busy without a total.
    void ShowProgressBar(const StageProgress& progress);

    // The busy cursor over the program while `work` runs: the one place that
    // sets it, for work that is not a procedure of its own (building a big
    // window) as for the procedures.
    static void ShowBusyWhile(const std::function<void()>& work);

  private:
    void RunOffThread(const std::function<void()>& work);
    void OnCancel();

    QWidget& window_;
    bool running_ = false;
    bool cancelled_ = false;
    QString activity_;
    std::function<void()> close_;
    QList<QPointer<QWidget>> disabled_;
    QList<QPointer<QWidget>> enableAfter_;
    QPointer<QMessageBox> notice_;
    QPointer<QWidget> statusLine_;
    QPointer<QProgressBar> bar_;
    QPointer<QPushButton> cancel_;
};

#pragma once

#include <QCoreApplication>
#include <QThread>
#include <QWidget>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>

#include "core/window_sink.h"
#include "ui/procedure_runner.h"
#include "ui/qt_message_presenter.h"

// The part of a window interface that every window answers alike: its
// message boxes and questions, and its progress, from whichever thread the
// procedure runs on. `Sink` is the interface of the procedures the window
// runs (WindowSink or one derived from it); the window adds the rest and
// shows the progress as it can. The window's ProcedureRunner lives here; it
// sets the busy look for the whole of a procedure, and runs its long part
// off the window's thread.
//
// From the worker thread, progress reaches the window queued: of a count's
// reports that came meanwhile only the latest is shown, but always its last;
// a message or a question waits until it is answered. The window's own parts of `Sink` go
// through OnWindowThread.
template <class Sink>
class QtWindowSink : public Sink {
  public:
    explicit QtWindowSink(QWidget* owner) : runner_(*owner), owner_(owner) {}

    using Sink::Progress;
    void Progress(const StageProgress& progress) override {
        if (OnOwnersThread()) {
            Show(progress);
            QCoreApplication::processEvents();
            return;
        }
        std::lock_guard<std::mutex> lock(progressMutex_);
        const bool posted = !pendingProgress_.empty();
        // A count that went on takes the place of the one not shown yet; the
        // last of a count, and a line of its own, are shown each.
        if (posted && Continues(pendingProgress_.back(), progress)) {
            pendingProgress_.back() = progress;
        } else {
            pendingProgress_.push_back(progress);
        }
        if (!posted) {
            QMetaObject::invokeMethod(
                owner_,
                [this] {
                    std::deque<StageProgress> pending;
                    {
                        std::lock_guard<std::mutex> shown(progressMutex_);
                        pending.swap(pendingProgress_);
                    }
                    for (const StageProgress& each : pending) {
                        Show(each);
                    }
                },
                Qt::QueuedConnection);
        }
    }
    void ShowMessage(const std::string& text, const std::string& caption,
                     MessageIcon icon) override {
        ShowWindowMessage(owner_, text, caption, icon);
    }
    bool AskOkCancel(const std::string& text, const std::string& caption) override {
        return AskWindowQuestion(owner_, text, caption);
    }

  protected:
    // The window's progress line, when it has one.
    virtual void ShowProgress(const StageProgress&) {}

    // Runs `call` on the window's thread and returns what it returns: at
    // once on that thread, else once the window's events have come to it.
    template <class Call>
    auto OnWindowThread(Call&& call) const -> std::invoke_result_t<Call&> {
        using Result = std::invoke_result_t<Call&>;
        if (OnOwnersThread()) {
            return call();
        }
        if constexpr (std::is_void_v<Result>) {
            QMetaObject::invokeMethod(owner_, [&] { call(); }, Qt::BlockingQueuedConnection);
        } else {
            std::optional<Result> result;
            QMetaObject::invokeMethod(
                owner_, [&] { result.emplace(call()); }, Qt::BlockingQueuedConnection);
            return std::move(*result);
        }
    }

    ProcedureRunner runner_;

  private:
    bool OnOwnersThread() const { return QThread::currentThread() == owner_->thread(); }
    static bool Continues(const StageProgress& shown, const StageProgress& next) {
        return next.total != 0 && next.total == shown.total && shown.done < shown.total;
    }
    void Show(const StageProgress& progress) {
        runner_.ShowProgressBar(progress);
        ShowProgress(progress);
    }

    QWidget* owner_;
    std::mutex progressMutex_;
    std::deque<StageProgress> pendingProgress_;
};

/*
 * Runs a window's long work while the window stays usable. Run marks the runner busy, disables the
 * controls if an activity is named, calls the procedure and gives everything back when it ends or
 * throws. Inside it, RunOffThread puts the heavy part on a worker thread and serves the window's
 * events from a local loop until that thread has ended. Requests arriving in between are parked:
 * DeferClose stores a closing action and Enable a control, and Run takes both up at its end.
 */
#include "ui/procedure_runner.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>
#include <utility>

#include "simulator/interrupts.h"
#include "ui/dialog_units.h"
#include "ui/qt_message_presenter.h"

namespace {

// The bar's own scale: totals of bytes do not fit its int.
constexpr int kBarSteps = 1000;

}  // namespace

ProcedureRunner::~ProcedureRunner() {
    // A box that was closed has deleted itself and left this QPointer null, so only one still open
    // is deleted here.
    if (notice_) {
        delete notice_.data();
    }
}

// `statusLine` must already stand in the window's layout. Without a layout, or when the line is
// not found in it, bar_ and cancel_ stay null, and the other methods then work without them.
void ProcedureRunner::AddProgressRow(QWidget& statusLine) {
    QLayout* layout = window_.layout();
    if (!layout) {
        return;
    }
    auto* row = new QWidget(&window_);
    row->setObjectName(QStringLiteral("progressRow"));
    QLayoutItem* replaced = layout->replaceWidget(&statusLine, row);
    if (!replaced) {
        delete row;
        return;
    }
    // replaceWidget hands over the old layout item, not the widget in it: the item is deleted and
    // the line moves into the new row.
    delete replaced;
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->addWidget(&statusLine, 1);
    bar_ = new QProgressBar(row);
    bar_->setObjectName(QStringLiteral("progressBar"));
    // Between 60 and 90 horizontal units, which is 15 to 22.5 average characters of the window's
    // font.
    bar_->setMinimumWidth(DialogUnitsToPixels(window_.font(), 60, 0).width());
    bar_->setMaximumWidth(DialogUnitsToPixels(window_.font(), 90, 0).width());
    rowLayout->addWidget(bar_);
    cancel_ = new QPushButton(QStringLiteral("Canc&el"), row);
    cancel_->setObjectName(QStringLiteral("cancel"));
    // Otherwise Enter in a dialog could press Cancel as its automatic default button.
    cancel_->setAutoDefault(false);
    cancel_->setToolTip(QStringLiteral("Stops the work; every file stays as it was"));
    QObject::connect(cancel_, &QPushButton::clicked, cancel_, [this] { OnCancel(); });
    rowLayout->addWidget(cancel_);
    bar_->hide();
    cancel_->hide();
    statusLine_ = &statusLine;
}

void ProcedureRunner::Run(const QString& activity, const std::function<void()>& procedure) {
    // Events run during the work, so a second command can arrive here; it is dropped, not queued.
    if (running_) {
        return;
    }
    running_ = true;
    activity_ = activity;
    const bool looksBusy = !activity.isEmpty();
    if (looksBusy) {
        QList<QWidget*> controls;
        for (QAbstractButton* button : window_.findChildren<QAbstractButton*>()) {
            if (button != cancel_) {
                controls << button;
            }
        }
        for (QComboBox* box : window_.findChildren<QComboBox*>()) {
            controls << box;
        }
        for (QWidget* control : controls) {
            // A control that was disabled before is not recorded, so it stays disabled afterwards.
            // findChildren also reaches into child dialogs, whose controls belong to another
            // window and are left alone.
            if (!control->testAttribute(Qt::WA_Disabled) && control->window() == &window_) {
                disabled_ << control;
                control->setEnabled(false);
            }
        }
    }
    // Whatever way the procedure ends, the window is given back.
    struct Restore {
        ProcedureRunner& runner;
        ~Restore() {
            for (const QPointer<QWidget>& control : runner.disabled_ + runner.enableAfter_) {
                if (control) {
                    control->setEnabled(true);
                }
            }
            runner.disabled_.clear();
            runner.enableAfter_.clear();
            if (runner.notice_) {
                runner.notice_->close();
            }
            runner.running_ = false;
        }
    };
    // Called only after Restore has run, and as the last step: closing may destroy the window
    // together with this runner, so no member is touched after it.
    std::function<void()> close;
    {
        Restore restore{*this};
        if (looksBusy) {
            ShowBusyWhile(procedure);
        } else {
            procedure();
        }
        close = std::exchange(close_, nullptr);
    }
    if (close) {
        close();
    }
}

void ProcedureRunner::RunOffThread(const std::function<void()>& work) {
    cancelled_ = false;
    ResumeStages();
    if (bar_) {
        // An empty range makes the bar show plain activity until ShowProgressBar receives a total.
        bar_->setRange(0, 0);
        bar_->show();
        cancel_->setEnabled(true);
        cancel_->show();
    }
    // Not the wait cursor while the window takes its events: Cancel and the
    // window's frame can be used.
    const bool busy = QApplication::overrideCursor() != nullptr;
    // changeOverrideCursor replaces the top cursor without adding one, so the single restore in
    // ShowBusyWhile still matches.
    if (busy) {
        QApplication::changeOverrideCursor(Qt::BusyCursor);
    }
    std::atomic<bool> finished{false};
    std::exception_ptr failure;
    QEventLoop loop;
    // The thread uses this function's locals by reference, so it must be joined before they go.
    // `failure` needs no lock: it is written before the thread ends and read after the join.
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        finished.store(true);
        // Queued, so quit runs on the window's thread; if the work ends before exec starts, the
        // call waits and ends the loop then.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    while (!finished.load()) {
        loop.exec();
        if (!finished.load()) {
            // The application is on its way out, and its loops return at
            // once; the work must still end before its records go.
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
    }
    worker.join();
    if (busy) {
        QApplication::changeOverrideCursor(Qt::WaitCursor);
    }
    cancelled_ = StageCancelled();
    ResumeStages();
    if (bar_) {
        bar_->hide();
        cancel_->hide();
    }
    if (cancelled_) {
        if (auto* line = qobject_cast<QLineEdit*>(statusLine_.data())) {
            line->setText(QStringLiteral("Cancelled while %1; every file is as it was.")
                              .arg(activity_.isEmpty() ? QStringLiteral("working") : activity_));
        }
    }
    // Rethrown last, on the window's thread, once cursor, bar and Cancel are back as they were.
    if (failure) {
        std::rethrow_exception(failure);
    }
}

void ProcedureRunner::OnCancel() {
    // Only asks for the end: RunOffThread keeps waiting until the work returns. The button stays
    // disabled until the next work starts.
    CancelStage();
    if (cancel_) {
        cancel_->setEnabled(false);
    }
}

void ProcedureRunner::ShowProgressBar(const StageProgress& progress) {
    if (!bar_) {
        return;
    }
    if (progress.total == 0) {
        bar_->setRange(0, 0);
        return;
    }
    // A count beyond the total shows a full bar. Scaled as double, 3,000,000,000 of 4,000,000,000
    // bytes gives 750 of the 1000 steps.
    const std::size_t done = std::min(progress.done, progress.total);
    bar_->setRange(0, kBarSteps);
    bar_->setValue(static_cast<int>(static_cast<double>(done) * kBarSteps /
                                    static_cast<double>(progress.total)));
}

void ProcedureRunner::ShowBusyWhile(const std::function<void()>& work) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The destructor takes the cursor off the stack even when `work` throws.
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    work();
}

bool ProcedureRunner::DeferClose(std::function<void()> close) {
    if (!running_) {
        return false;
    }
    // A repeated request replaces the stored action but opens no second notice. A procedure
    // without an activity still defers the close, silently.
    const bool answered = static_cast<bool>(close_);
    close_ = std::move(close);
    if (!answered && !activity_.isEmpty()) {
        // Not a box to answer: that would hold the procedure up until it
        // is, while it lets events run.
        auto* notice = new QMessageBox(
            QMessageBox::Information, QString::fromLatin1(kProductName),
            QStringLiteral("Velmora is still %1; this window closes when that is done.")
                .arg(activity_),
            QMessageBox::NoButton, &window_);
        notice->setObjectName(QStringLiteral("closeNotice"));
        notice->setAttribute(Qt::WA_DeleteOnClose);
        notice->setWindowModality(Qt::NonModal);
        notice->setWindowFlags(kDialogOfParentFlags);
        notice_ = notice;
        notice->show();
    }
    return true;
}

void ProcedureRunner::Enable(QWidget& control) {
    // A procedure without an activity disabled nothing, so the control can be enabled at once.
    if (running_ && !activity_.isEmpty()) {
        enableAfter_ << &control;
    } else {
        control.setEnabled(true);
    }
}

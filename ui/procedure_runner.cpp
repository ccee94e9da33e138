#include "ui/procedure_runner.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <utility>

#include "ui/qt_message_presenter.h"

ProcedureRunner::~ProcedureRunner() {
    if (notice_) {
        delete notice_.data();
    }
}

void ProcedureRunner::Run(const QString& activity, const std::function<void()>& procedure) {
    if (running_) {
        return;
    }
    running_ = true;
    activity_ = activity;
    const bool looksBusy = !activity.isEmpty();
    if (looksBusy) {
        QList<QWidget*> controls;
        for (QAbstractButton* button : window_.findChildren<QAbstractButton*>()) {
            controls << button;
        }
        for (QComboBox* box : window_.findChildren<QComboBox*>()) {
            controls << box;
        }
        for (QWidget* control : controls) {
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

void ProcedureRunner::ShowBusyWhile(const std::function<void()>& work) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    work();
}

bool ProcedureRunner::DeferClose(std::function<void()> close) {
    if (!running_) {
        return false;
    }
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
    if (running_ && !activity_.isEmpty()) {
        enableAfter_ << &control;
    } else {
        control.setEnabled(true);
    }
}

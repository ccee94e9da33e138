#pragma once

#include <QCoreApplication>
#include <QWidget>
#include <string>

#include "core/window_sink.h"
#include "ui/qt_message_presenter.h"

// The part of a window interface that every window answers alike: its
// message boxes and questions, and letting its events run whenever the
// procedure reports progress. `Sink` is the interface of the procedures the
// window runs (WindowSink or one derived from it); the window adds the rest
// and shows the progress as it can. The busy look is not set here: the
// window's ProcedureRunner sets it for the whole of a procedure.
template <class Sink>
class QtWindowSink : public Sink {
  public:
    explicit QtWindowSink(QWidget* owner) : owner_(owner) {}

    using Sink::Progress;
    void Progress(const StageProgress& progress) override {
        ShowProgress(progress);
        QCoreApplication::processEvents();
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

  private:
    QWidget* owner_;
};

#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QWidget>
#include <string>

#include "core/window_sink.h"
#include "ui/qt_message_presenter.h"

// The part of a window interface that every window answers alike: its
// message boxes, letting its events run and the busy cursor. `Sink` is the
// interface of the procedures the window runs (WindowSink or one derived from
// it); the window adds the rest, starting with its status box.
template <class Sink>
class QtWindowSink : public Sink {
  public:
    explicit QtWindowSink(QWidget* owner) : owner_(owner) {}

    void ShowMessage(const std::string& text, const std::string& caption,
                     MessageIcon icon) override {
        ShowWindowMessage(owner_, text, caption, icon);
    }
    void PumpEvents() override { QCoreApplication::processEvents(); }
    void BeginBusyCursor() override { QApplication::setOverrideCursor(Qt::WaitCursor); }
    void EndBusyCursor() override { QApplication::restoreOverrideCursor(); }

  private:
    QWidget* owner_;
};

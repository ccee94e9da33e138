#pragma once

#include <string>

#include "simulator/message_presenter.h"

// What a long procedure may do to the window that runs it. The Qt window
// implements it; tests implement it with a recorder. Stages that need more
// (a tree to fill, buttons to enable) derive their own interface from it.
class WindowSink {
  public:
    virtual ~WindowSink() = default;

    // The window's one-line status or progress control.
    virtual void SetStatusBox(const std::string& text) = 0;
    // A message box owned by the window.
    virtual void ShowMessage(const std::string& text, const std::string& caption,
                             MessageIcon icon) = 0;
    // Lets the window's pending events run so that it repaints.
    virtual void PumpEvents() = 0;
    virtual void BeginBusyCursor() = 0;
    virtual void EndBusyCursor() = 0;
};

// A window nobody looks at, for work that runs without one (the benchmarks,
// the fuzz targets): every call is taken and nothing is shown.
class SilentWindowSink : public WindowSink {
  public:
    void SetStatusBox(const std::string&) override {}
    void ShowMessage(const std::string&, const std::string&, MessageIcon) override {}
    void PumpEvents() override {}
    void BeginBusyCursor() override {}
    void EndBusyCursor() override {}
};

// Shows the busy cursor for the life of the guard, so that an early return
// cannot leave it behind.
class BusyCursor {
  public:
    explicit BusyCursor(WindowSink& sink) : sink_(sink) { sink_.BeginBusyCursor(); }
    ~BusyCursor() { sink_.EndBusyCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

  private:
    WindowSink& sink_;
};

#pragma once

#include <string>

#include "simulator/message_presenter.h"
#include "simulator/run_command.h"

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

// A window with a "Hide Compiler" check box, which runs a traffic tool: the
// traffic window the decompiler, the generation window the compiler.
class CompilerWindowSink : public WindowSink {
  public:
    // Whether "Hide Compiler" is ticked: the tool then runs unseen.
    virtual bool HideCompiler() const = 0;

    // How the tool is run as the box says.
    Console CompilerConsole() const { return HideCompiler() ? Console::Hidden : Console::Shown; }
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

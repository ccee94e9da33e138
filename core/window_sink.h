#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "simulator/message_presenter.h"
#include "simulator/run_command.h"

// How far a long step has come: `done` of `total` units (folders, files,
// plans, percent), with the line that says so. A total of 0 means that
// nothing can be counted (a tool runs, a file is written): a window shows
// that it is busy without a bar to fill.
struct StageProgress {
    std::string text;
    std::size_t done = 0;
    std::size_t total = 0;
};

// What a stage's procedure tells whoever runs it, and asks: its progress,
// its messages and its questions. That is all it knows of a window: what it
// produced (records, counts, rows) it returns, and the window shows that
// itself. The Qt windows implement it, the batch program answers it on the
// terminal, tests record it. Each stage's own sink, beside the stage, adds
// the events that only that stage has.
class WindowSink {
  public:
    virtual ~WindowSink() = default;

    // Called often during long work; a window repaints and takes its events
    // here, so a procedure needs nothing else to keep it alive.
    virtual void Progress(const StageProgress& progress) = 0;
    void Progress(std::string_view text) { Progress(StageProgress{std::string(text), 0, 0}); }
    // A message box owned by the window.
    virtual void ShowMessage(const std::string& text, const std::string& caption,
                             MessageIcon icon) = 0;
    // A question with OK and Cancel; true for OK.
    virtual bool AskOkCancel(const std::string& text, const std::string& caption) = 0;
};

// A window with a "Hide Compiler" check box, which runs a traffic tool: the
// traffic window the decompiler, the generation window the compiler. The
// stage asks it how to show the tool.
class CompilerWindowSink : public WindowSink {
  public:
    // Whether "Hide Compiler" is ticked: the tool then runs unseen.
    virtual bool HideCompiler() const = 0;

    // How the tool is run as the box says.
    Console CompilerConsole() const { return HideCompiler() ? Console::Hidden : Console::Shown; }
};

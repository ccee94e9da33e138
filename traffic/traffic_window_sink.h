#pragma once

#include <string>

#include "core/window_sink.h"

// What the traffic import and the restore tell the traffic window besides
// their progress (the decompiler's run, the plans read), messages and
// questions. The plans they fill are the window's to list. The traffic window
// implements it, and so does the batch program; tests record it.
class TrafficWindowSink : public CompilerWindowSink {
  public:
    // The stage's one-line summary, which the main window shows once the
    // window closes and the batch program prints: "Import Failed" from the
    // start of an import, "Loaded %d AI aircraft, %d plans, %d legs" after a
    // successful one.
    virtual void SetStatusText(const std::string& text) = 0;
};

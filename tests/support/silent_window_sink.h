#pragma once

#include <string>

#include "core/window_sink.h"

// A window nobody looks at, for work that runs without one (the benchmarks,
// the fuzz targets): every call is taken, nothing is shown, and every
// question is answered OK.
class SilentWindowSink : public WindowSink {
  public:
    using WindowSink::Progress;
    void Progress(const StageProgress&) override {}
    void ShowMessage(const std::string&, const std::string&, MessageIcon) override {}
    bool AskOkCancel(const std::string&, const std::string&) override { return true; }
};

#pragma once

#include <string>

#include "core/window_sink.h"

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

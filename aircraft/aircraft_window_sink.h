#pragma once

#include <string>

#include "core/window_sink.h"

// What the aircraft import tells the aircraft window besides its progress
// (the folders read of all below AIRCRAFT), messages and questions. The
// catalogue it fills is the window's to show. The Qt window and the batch
// program implement it; tests record it.
class AircraftWindowSink : public WindowSink {
  public:
    // The stage's one-line result, which the main window shows when the
    // aircraft window closes and the batch program prints.
    virtual void SetStatusText(const std::string& text) = 0;
};

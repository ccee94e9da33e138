#pragma once

#include <string>

#include "core/window_sink.h"

// What the airport import and the cache load tell the scenery window besides
// their progress (the airport files disassembled of all, the cache read in
// percent), messages and questions. The directory they fill is the window's
// to show. The Qt window and the batch program implement it; tests record
// it.
class SceneryWindowSink : public WindowSink {
  public:
    // The stage's one-line result, which the window hands back to the main
    // window when it closes ("Not Inmported.", "Import completed. ...") and
    // the batch program prints.
    virtual void SetStatusText(const std::string& text) = 0;
};

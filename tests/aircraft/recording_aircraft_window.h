#pragma once

#include <iostream>
#include <string>
#include <vector>

#include "aircraft/aircraft_import.h"
#include "tests/support/test_support.h"

namespace testing_support {

// Stands in for the aircraft window: records every call in order as a short
// line ("status text: ...", "message: ...") and keeps the status text and
// the progress. Messages also go to standard error, where a test of a whole
// program sees them.
class RecordingAircraftWindow : public RecordingWindow<AircraftWindowSink> {
  public:
    void SetStatusText(const std::string& text) override {
        events.push_back("status text: " + text);
        statusText = text;
    }
    // The folders counted off as they are read, kept apart from `events`:
    // their number says nothing of what the import told the window.
    using RecordingWindow::Progress;
    void Progress(const StageProgress& step) override { progress.push_back(step); }
    void ShowMessage(const std::string& text, const std::string& caption,
                     MessageIcon icon) override {
        RecordingWindow::ShowMessage(text, caption, icon);
        std::cerr << caption << ": " << text << std::endl;
    }

    std::string statusText;
};

}  // namespace testing_support

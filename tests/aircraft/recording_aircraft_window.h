#pragma once

#include <iostream>
#include <string>
#include <vector>

#include "aircraft/aircraft_import.h"
#include "tests/support/test_support.h"

namespace testing_support {

// Stands in for the aircraft window: records every call in order as a short
// line ("status text: ...", "tree: category / manufacturer / type",
// "enable generate", "message: ...", "busy on", "busy off") and keeps what
// the window would hold. Messages also go to standard error, where a death
// test sees them.
class RecordingAircraftWindow : public RecordingWindow<AircraftWindowSink> {
  public:
    void SetStatusText(const std::string& text) override {
        events.push_back("status text: " + text);
        statusText = text;
    }
    void AddCategoryTreeNodes(const std::string& category, const std::string& manufacturer,
                              const std::string& type) override {
        events.push_back("tree: " + category + " / " + manufacturer + " / " + type);
    }
    void EnableGenerateAirlines() override {
        events.push_back("enable generate");
        generateEnabled = true;
    }
    void ShowMessage(const std::string& text, const std::string& caption,
                     MessageIcon icon) override {
        RecordingWindow::ShowMessage(text, caption, icon);
        std::cerr << caption << ": " << text << std::endl;
    }

    std::string statusText;
    bool generateEnabled = false;
};

}  // namespace testing_support

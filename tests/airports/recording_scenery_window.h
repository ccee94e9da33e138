#pragma once

#include <optional>
#include <string>

#include "airports/afd_import.h"
#include "tests/support/test_support.h"

namespace testing_support {

// The scenery window as the import sees it: every call in order, the tree as
// last filled, and the status text it would hand back.
class RecordingScenerySink : public SceneryWindowSink {
  public:
    void SetStatusBox(const std::string& text) override { window.SetStatusBox(text); }
    void ShowMessage(const std::string& text, const std::string& caption,
                     MessageIcon icon) override {
        window.ShowMessage(text, caption, icon);
    }
    void PumpEvents() override { window.PumpEvents(); }
    void BeginBusyCursor() override { window.BeginBusyCursor(); }
    void EndBusyCursor() override { window.EndBusyCursor(); }
    void DeleteAllTreeItems() override {
        window.events.push_back("tree emptied");
        tree.reset();
    }
    void FillDirectoryTree(const AirportDirectory& directory) override {
        window.events.push_back("tree filled");
        tree = directory.regions();
    }
    void SetStatusText(const std::string& text) override { statusText = text; }

    RecordingSink window;
    std::optional<RegionMap> tree;
    std::string statusText;
};

}  // namespace testing_support

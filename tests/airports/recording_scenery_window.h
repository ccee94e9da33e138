#pragma once

#include <optional>
#include <string>

#include "airports/afd_import.h"
#include "tests/support/test_support.h"

namespace testing_support {

// The scenery window as the import sees it: every call in order ("tree
// emptied", "tree filled" beside the common ones), the tree as last filled,
// and the status text it would hand back.
class RecordingScenerySink : public RecordingWindow<SceneryWindowSink> {
  public:
    void DeleteAllTreeItems() override {
        events.push_back("tree emptied");
        tree.reset();
    }
    void FillDirectoryTree(const AirportDirectory& directory) override {
        events.push_back("tree filled");
        tree = directory.regions();
    }
    void SetStatusText(const std::string& text) override { statusText = text; }

    std::optional<RegionMap> tree;
    std::string statusText;
};

}  // namespace testing_support

#pragma once

#include <string>

#include "airports/afd_import.h"
#include "tests/support/test_support.h"

namespace testing_support {

// The scenery window as the import sees it: every call in order, and the
// status text it would hand back.
class RecordingScenerySink : public RecordingWindow<SceneryWindowSink> {
  public:
    void SetStatusText(const std::string& text) override { statusText = text; }

    std::string statusText;
};

}  // namespace testing_support

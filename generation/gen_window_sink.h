#pragma once

#include <string>
#include <vector>

#include "core/window_sink.h"
#include "generation/distribution_method.h"

// One row of the generation window's aircraft list: a chosen title and the
// number of flights it got.
struct AircraftListRow {
    std::string title;
    int flights = 0;

    bool operator==(const AircraftListRow&) const = default;
};

// What the generation, saving and compiling ask of the generation window
// "Generate new traffic" besides the compiler's console: the method to
// distribute the flights by. Their progress (the plans processed in percent,
// the tools' runs), messages and questions go through WindowSink; the results
// they return are the window's to list. The Qt window implements it, the
// batch program answers it on the terminal, tests record it.
class GenWindowSink : public CompilerWindowSink {
  public:
    // The method chosen in the distribution method box.
    virtual DistributionMethod SelectedMethod() = 0;
};

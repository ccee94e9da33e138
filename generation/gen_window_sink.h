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

// What the generation, saving and compiling do to the generation window
// "Generate new traffic". The status box of WindowSink is its progress box.
// The Qt window implements it, the batch program answers it on the terminal,
// tests record it.
class GenWindowSink : public CompilerWindowSink {
  public:
    // The method chosen in the distribution method box.
    virtual DistributionMethod SelectedMethod() = 0;

    virtual void ClearAircraftList() = 0;
    // Shows the rows in the order given, the most flown title first.
    virtual void FillAircraftList(const std::vector<AircraftListRow>& rows) = 0;

    // "View Report", "Save Only" and "Save && Compile", once a run has results.
    virtual void EnableResultButtons() = 0;
    // "Edit Aircraft", "Edit FlighPlans" and "Compile only", once the traffic
    // text files are written.
    virtual void EnableSavedFileButtons() = 0;

    // A question box with OK and Cancel owned by the window; true for OK.
    virtual bool AskOkCancel(const std::string& text, const std::string& caption) = 0;
};

#pragma once

#include <map>
#include <string>
#include <vector>

#include "airports/airport_directory.h"
#include "tests/support/test_support.h"
#include "traffic/traffic_import.h"
#include "traffic/traffic_records.h"

namespace testing_support {

// Stands in for the traffic window: the status text ("statusText: ...")
// joins the common calls in `events`, and is kept.
class RecordingTrafficWindow : public RecordingWindow<TrafficWindowSink> {
  public:
    bool HideCompiler() const override { return hideCompiler; }
    void SetStatusText(const std::string& text) override {
        events.push_back("statusText: " + text);
        statusText = text;
    }

    bool hideCompiler = true;
    std::string statusText;
};

// What a traffic import works on: the directory that names the airports of
// its list, the traffic it fills, and the list the window shows of it.
struct ImportedTraffic {
    AirportDirectory airportDirectory;
    std::map<std::string, TrafficAircraft> trafficAircraft;
    std::vector<FlightPlan> flightPlans;
    std::vector<TrafficAirportRow> rows;
};

// The list as the traffic window keeps it after an import: the airports of a
// complete one, none once the traffic is gone, the earlier list after an
// import that was refused before it began.
inline StageOutcome ListedAsTheWindowDoes(StageOutcome outcome, ImportedTraffic& records) {
    if (outcome.complete() || records.flightPlans.empty()) {
        records.rows = AirportRowsOf(records.flightPlans, records.airportDirectory);
    }
    return outcome;
}

// The import through the decompiler, and the one of the text files alone,
// in `folder` into `records`.
inline StageOutcome ImportTrafficInto(TrafficWindowSink& window, const WorkingFolder& folder,
                                      ImportedTraffic& records) {
    return ListedAsTheWindowDoes(
        ImportTraffic(window, folder, records.trafficAircraft, records.flightPlans), records);
}
inline StageOutcome ImportTrafficFilesInto(TrafficWindowSink& window, const WorkingFolder& folder,
                                           ImportedTraffic& records) {
    return ListedAsTheWindowDoes(
        ImportTrafficFiles(window, folder, records.trafficAircraft, records.flightPlans),
        records);
}

// "error|Velmora|text" for each message, so that a table of cases can
// compare them all without stopping at the first difference.
inline std::vector<std::string> Describe(const std::vector<RecordedMessage>& messages) {
    std::vector<std::string> lines;
    for (const RecordedMessage& m : messages) {
        const char* icon = m.icon == MessageIcon::Error         ? "error"
                           : m.icon == MessageIcon::Information ? "information"
                           : m.icon == MessageIcon::Warning     ? "warning"
                                                                : "question";
        lines.push_back(std::string(icon) + "|" + m.caption + "|" + m.text);
    }
    return lines;
}

}  // namespace testing_support

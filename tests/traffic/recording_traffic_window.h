#pragma once

#include <map>
#include <string>
#include <vector>

#include "airports/airport_directory.h"
#include "tests/support/test_support.h"
#include "traffic/traffic_import.h"
#include "traffic/traffic_records.h"

namespace testing_support {

// Stands in for the traffic window: the list ("rows: N"), the status text
// ("statusText: ...") and the questions ("ask: ...", answered `answerOk`)
// join the common calls in `events`; the list and the status text are kept.
class RecordingTrafficWindow : public RecordingWindow<TrafficWindowSink> {
  public:
    bool HideCompiler() const override { return hideCompiler; }
    void SetAirportRows(const std::vector<TrafficAirportRow>& newRows) override {
        events.push_back("rows: " + std::to_string(newRows.size()));
        rows = newRows;
    }
    void SetStatusText(const std::string& text) override {
        events.push_back("statusText: " + text);
        statusText = text;
    }
    bool AskOkCancel(const std::string& text, const std::string& caption) override {
        events.push_back("ask: " + text);
        messages.push_back({text, caption, MessageIcon::Question});
        return answerOk;
    }

    bool hideCompiler = true;
    bool answerOk = true;
    std::vector<TrafficAirportRow> rows;
    std::string statusText;
};

// What a traffic import works on: the directory that names the airports of
// its list, and the traffic it fills.
struct ImportedTraffic {
    AirportDirectory airportDirectory;
    std::map<std::string, TrafficAircraft> trafficAircraft;
    std::vector<FlightPlan> flightPlans;
};

// The import through the decompiler, and the one of the text files alone,
// in `folder` into `records`.
inline StageOutcome ImportTrafficInto(TrafficWindowSink& window, const WorkingFolder& folder,
                                      ImportedTraffic& records) {
    return ImportTraffic(window, records.airportDirectory, folder, records.trafficAircraft,
                         records.flightPlans);
}
inline StageOutcome ImportTrafficFilesInto(TrafficWindowSink& window, const WorkingFolder& folder,
                                           ImportedTraffic& records) {
    return ImportTrafficFiles(window, records.airportDirectory, folder, records.trafficAircraft,
                              records.flightPlans);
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

#pragma once

#include <string>
#include <vector>

#include "tests/support/test_support.h"
#include "traffic/traffic_import.h"

namespace testing_support {

// Stands in for the traffic window: the common calls go to a RecordingSink
// (so `events` holds them in order), the list and the status text are kept.
class RecordingTrafficWindow : public TrafficWindowSink {
  public:
    void SetStatusBox(const std::string& text) override { common.SetStatusBox(text); }
    void ShowMessage(const std::string& text, const std::string& caption,
                     MessageIcon icon) override {
        common.ShowMessage(text, caption, icon);
    }
    void PumpEvents() override { common.PumpEvents(); }
    void BeginBusyCursor() override { common.BeginBusyCursor(); }
    void EndBusyCursor() override { common.EndBusyCursor(); }

    bool HideCompiler() const override { return hideCompiler; }
    void SetAirportRows(const std::vector<TrafficAirportRow>& newRows) override {
        common.events.push_back("rows: " + std::to_string(newRows.size()));
        rows = newRows;
    }
    void SetStatusText(const std::string& text) override {
        common.events.push_back("statusText: " + text);
        statusText = text;
    }
    bool AskOkCancel(const std::string& text, const std::string& caption) override {
        common.events.push_back("ask: " + text);
        common.messages.push_back({text, caption, MessageIcon::Question});
        return answerOk;
    }

    RecordingSink common;
    bool hideCompiler = true;
    bool answerOk = true;
    std::vector<TrafficAirportRow> rows;
    std::string statusText;
};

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

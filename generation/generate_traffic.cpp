#include "generation/generate_traffic.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "generation/generation_texts.h"
#include "simulator/interrupts.h"
#include "simulator/staged_stream.h"

uint32_t MillisecondTickCount() {
    // The steady clock counts from the system's start on Linux, and, like the
    // tick count, wraps after 49.7 days when taken as 32 bits.
    const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count());
}

std::vector<AircraftListRow> AircraftListRows(const std::map<std::string, int>& flightCounts) {
    std::vector<AircraftListRow> rows;
    rows.reserve(flightCounts.size());
    for (const auto& [title, flights] : flightCounts) {
        rows.push_back({title, flights});
    }
    // The map yields titles in ascending order and the stable sort keeps that order among equal
    // counts: {A: 2, B: 5, C: 2} becomes B, A, C.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const AircraftListRow& left, const AircraftListRow& right) {
                         return left.flights > right.flights;
                     });
    return rows;
}

namespace {

// An air_nat.cfg that names no airline (empty, comments only, countries
// without airlines) would send every flight to general aviation unnoticed.
bool NamesAnAirline(const NationalityTable& nationalities) {
    return std::any_of(nationalities.begin(), nationalities.end(), [](const auto& entry) {
        return std::any_of(entry.second.begin(), entry.second.end(),
                           [](const std::string& airline) { return !airline.empty(); });
    });
}

}  // namespace

// The report is streamed beside report.txt while the generation runs and
// takes its name only when the generation is complete: a full disk or a kill
// leaves the report of the last complete run.
StageOutcome GenerateTraffic(const ImportedRecords& records, const WorkingFolder& folder,
                             GenWindowSink& window, GenerationResults& results, uint32_t seed) {
    if (!NamesAnAirline(records.airportDirectory.nationalities())) {
        results = GenerationResults();
        const std::string text =
            "air_nat.cfg lists no airline, so no flight could keep an airline of its countries. "
            "Add lines such as \"France/Air France,Regional\" to air_nat.cfg in the working "
            "folder, load the airport directory again, then generate.";
        window.ShowMessage(text, kProductName, MessageIcon::Error);
        return StageOutcome::Failed(text);
    }
    const std::filesystem::path reportFile = folder.File(kReportFileName);
    RemoveStaleTemporaryFiles(reportFile);
    StagedFileStream report(reportFile);
    std::string error;
    // A folder or a device in its place would only show at the end, when
    // the finished report is renamed over it.
    const bool opened = CanReplaceFile(reportFile) && report.Open(error);
    results = GenerationResults();
    if (!opened) {
        window.ShowMessage(std::string("Cannot create ") + kReportFileName + ".", kProductName,
                           MessageIcon::Error);
        return StageOutcome::Failed("report.txt");
    }
    bool written =
        ReplaceTrafficAircraft(records, window.SelectedMethod(), seed, report, window, results);
    // Stopped by the user, who needs no box to say so; the report stays
    // that of the last complete run.
    if (PendingInterrupt()) {
        results = GenerationResults();
        return StageOutcome::Failed("stopped");
    }
    if (!written || !report || !report.Commit(error)) {
        results = GenerationResults();
        window.ShowMessage(std::string("Cannot write ") + kReportFileName +
                               ", so the generation was stopped and nothing was generated.",
                           kProductName, MessageIcon::Error);
        return StageOutcome::Failed("report.txt");
    }
    window.ShowMessage(GenerationCompleteText(results.newPlanLines.size()), kProductName,
                       MessageIcon::Information);
    return StageOutcome::Complete();
}

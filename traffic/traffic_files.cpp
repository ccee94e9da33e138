#include "traffic/traffic_files.h"

#include <algorithm>
#include <sstream>
#include <utility>

#include "core/text.h"
#include "simulator/file_io.h"
#include "simulator/interrupts.h"
#include "traffic/text_files_journal.h"
#include "traffic/traffic_texts.h"

namespace {

constexpr const char* kLineEnd = "\r\n";
constexpr size_t kFieldsPerLeg = 6;
constexpr size_t kPlanFields = 5;
constexpr size_t kFlushEvery = 500;

// The position just past the `count`-th comma from `from`, or npos when the
// line has fewer.
size_t AfterCommas(std::string_view line, size_t from, size_t count) {
    size_t pos = from;
    for (size_t k = 0; k < count; ++k) {
        const size_t comma = line.find(',', pos);
        if (comma == std::string_view::npos) {
            return std::string_view::npos;
        }
        pos = comma + 1;
    }
    return pos;
}

}  // namespace

AircraftLine ReadAircraftLine(std::string_view line, TrafficAircraft& aircraft) {
    const size_t firstComma = line.find(',');
    if (firstComma == std::string_view::npos) {
        return AircraftLine::NotAircraftLine;
    }
    const size_t secondComma = line.find(',', firstComma + 1);
    if (secondComma == std::string_view::npos) {
        return AircraftLine::NotAircraftLine;
    }
    const size_t openingQuote = line.find('"', secondComma + 1);
    const size_t closingQuote = line.rfind('"');
    if (openingQuote == std::string_view::npos || closingQuote == openingQuote) {
        return AircraftLine::WithoutRecord;
    }
    aircraft.key = line.substr(0, firstComma);
    aircraft.secondField = line.substr(firstComma + 1, secondComma - firstComma - 1);
    aircraft.title = line.substr(openingQuote + 1, closingQuote - openingQuote - 1);
    return AircraftLine::Record;
}

size_t ReadAircraftFile(std::istream& in, std::map<std::string, TrafficAircraft>& aircraft) {
    size_t aircraftLines = 0;
    std::string line;
    TrafficAircraft record;
    LineReader lines(in);
    while (lines.Next(line)) {
        const AircraftLine kind = ReadAircraftLine(line, record);
        if (kind == AircraftLine::NotAircraftLine) {
            continue;
        }
        ++aircraftLines;
        if (kind == AircraftLine::Record) {
            aircraft.try_emplace(record.key, record);
        }
    }
    return aircraftLines;
}

bool ReadFlightPlanLine(std::string_view line, FlightPlan& plan) {
    const size_t firstComma = line.find(',');
    if (firstComma == std::string_view::npos) {
        return false;
    }
    plan.line = line;
    plan.aircraftKey = line.substr(0, firstComma);
    plan.legs.clear();
    // One allocation for all the legs instead of one per doubling: a file
    // holds a hundred thousand plans of up to six legs.
    const size_t commas = static_cast<size_t>(std::count(line.begin(), line.end(), ','));
    if (commas >= kPlanFields + kFieldsPerLeg - 1) {
        plan.legs.reserve((commas - kPlanFields + 1) / kFieldsPerLeg + 1);
    }

    size_t group = AfterCommas(line, 0, kPlanFields);
    while (group != std::string_view::npos && group < line.size()) {
        const size_t airport = AfterCommas(line, group, kFieldsPerLeg - 1);
        if (airport == std::string_view::npos) {
            break;  // a last group without all its fields
        }
        const size_t end = line.find(',', airport);
        plan.legs.push_back(FlightLeg{std::string(line.substr(airport, end - airport))});
        group = end == std::string_view::npos ? end : end + 1;
    }
    return true;
}

size_t ReadFlightPlansFile(std::istream& in, std::vector<FlightPlan>& plans,
                           const std::function<bool(const FlightPlan&)>& appendedPlan) {
    size_t appended = 0;
    std::string line;
    FlightPlan plan;
    LineReader lines(in);
    while (lines.Next(line)) {
        if (ReadFlightPlanLine(line, plan)) {
            plans.push_back(std::move(plan));
            ++appended;
            if (appendedPlan && !appendedPlan(plans.back())) {
                break;
            }
        }
    }
    return appended;
}

void WriteAircraftLines(std::ostream& out, const std::map<std::string, NewAircraft>& aircraft) {
    for (const auto& [key, entry] : aircraft) {
        out << key << ',' << entry.secondField << ",\"" << entry.title << '"' << kLineEnd;
    }
}

void WritePlanLines(std::ostream& out, const std::vector<std::string>& planLines) {
    for (size_t i = 0; i < planLines.size(); ++i) {
        out << planLines[i] << kLineEnd;
        if (i % kFlushEvery == 0) {
            out.flush();
        }
    }
}

namespace {

constexpr const char* kCannotReplace = "the file or its folder cannot be written to";

// The plans name the aircraft of their own Aircraft.txt, so the two files are
// replaced together or not at all: both are written in full under temporary
// names beside them first, and only then put in place as a pair. The message
// of the file that failed with its reason, or an empty text; no temporary
// file outlives the call, and those of a save that was killed are removed
// first.
std::string ReplaceTrafficFiles(const std::map<std::string, NewAircraft>& newAircraft,
                                const std::vector<std::string>& newPlanLines,
                                const WorkingFolder& folder) {
    std::string error;
    if (!RecoverTextFiles(folder, error)) {
        return std::string(kCannotWriteAircraft) + ": " + error;
    }
    const std::filesystem::path aircraftFile = folder.File(kAircraftFileName);
    const std::filesystem::path plansFile = folder.File(kFlightPlansFileName);
    RemoveStaleTemporaryFiles(aircraftFile);
    RemoveStaleTemporaryFiles(plansFile);
    std::ostringstream aircraftText;
    WriteAircraftLines(aircraftText, newAircraft);
    std::ostringstream plansText;
    WritePlanLines(plansText, newPlanLines);
    const std::string aircraftBytes = std::move(aircraftText).str();
    const std::string plansBytes = std::move(plansText).str();
    StagedFile aircraft(aircraftFile);
    StagedFile plans(plansFile);
    const char* failures[] = {kCannotWriteAircraft, kCannotWritePlans};
    if (!CanReplaceFile(aircraftFile)) {
        return std::string(kCannotWriteAircraft) + ": " + kCannotReplace;
    }
    if (!aircraft.Write(aircraftBytes, error)) {
        return std::string(kCannotWriteAircraft) + ": " + error;
    }
    if (!CanReplaceFile(plansFile)) {
        return std::string(kCannotWritePlans) + ": " + kCannotReplace;
    }
    if (!plans.Write(plansBytes, error)) {
        return std::string(kCannotWritePlans) + ": " + error;
    }
    // Only the steps that put the pair in place must not be parted by an
    // interrupt; the writing before them may be cut short, as it leaves the
    // user's files alone. A Cancel that came meanwhile is the last chance.
    if (PendingInterrupt()) {
        return std::string(kCannotWriteAircraft) + ": the save was stopped";
    }
    DeferInterrupts pair;
    size_t failed = 0;
    if (!ReplaceTextFilePair(folder, {aircraft, aircraftBytes}, {plans, plansBytes}, failed,
                             error)) {
        return std::string(failures[failed]) + ": " + error;
    }
    return {};
}

}  // namespace

StageOutcome WriteTrafficFiles(const std::map<std::string, NewAircraft>& newAircraft,
                               const std::vector<std::string>& newPlanLines,
                               const WorkingFolder& folder, WindowSink& owner) {
    std::string failure = ReplaceTrafficFiles(newAircraft, newPlanLines, folder);
    if (failure.empty()) {
        return StageOutcome::Complete();
    }
    // Stopped by the user, who needs no box to say so.
    if (PendingInterrupt()) {
        return StageOutcome::Failed(failure);
    }
    failure +=
        ". Aircraft.txt and FlightPlans.txt were not changed; make room or make the "
        "working folder writable, then save again.";
    owner.ShowMessage(failure, kProductName, MessageIcon::Error);
    return StageOutcome::Failed(failure);
}

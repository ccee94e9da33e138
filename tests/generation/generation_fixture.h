#pragma once

#include <functional>
#include <initializer_list>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "generation/gen_window_sink.h"
#include "generation/replacement.h"
#include "tests/support/test_support.h"

namespace generation_testing {

// Stands in for the generation window: records every call in order as a
// short line, answers the method box, the check box and the question box as
// told, and runs `onProgress` at every report of progress.
class RecordingGenSink : public testing_support::RecordingWindow<GenWindowSink> {
  public:
    DistributionMethod SelectedMethod() override { return method; }
    bool HideCompiler() const override { return hideCompiler; }

    DistributionMethod method = DistributionMethod::Evenly;
    bool hideCompiler = true;
};

inline AircraftEntry Variation(const std::string& title, const std::string& airline,
                               bool useForAi = true) {
    AircraftEntry entry;
    entry.title = title;
    entry.atcAirline = airline;
    entry.useForAi = useForAi;
    return entry;
}

// The imported records, filled by hand, a record at a time.
class TrafficBuilder {
  public:
    ImportedRecords records;

    // A category of air_class.cfg with the title fragments of its traffic.
    void Rule(const std::string& category, std::initializer_list<std::string> trafficPatterns) {
        AircraftCategory& rule = records.categories[category];
        rule.name = category;
        rule.trafficPatterns.insert(trafficPatterns.begin(), trafficPatterns.end());
    }
    // An installed model of `category` with its variations.
    void Model(const std::string& category, std::initializer_list<AircraftEntry> variations) {
        AircraftModel model;
        model.category = category;
        for (const AircraftEntry& variation : variations) {
            model.variations.emplace(variation.title, variation);
        }
        records.aircraftModels.push_back(model);
    }
    void Airport(const std::string& icao, const std::string& country) {
        records.airportDirectory.AddAirport("Region", country, "State", "City", "Name " + icao,
                                            icao);
    }
    void Airlines(const std::string& country, std::set<std::string> airlines) {
        records.airportDirectory.nationalities()[country] = std::move(airlines);
    }
    void Aircraft(const std::string& key, const std::string& secondField,
                  const std::string& title) {
        records.trafficAircraft[key] = TrafficAircraft{key, secondField, title};
    }
    // A plan of `key` with one leg to each airport; its tail number tells the
    // plans apart in the new lines.
    void Plan(const std::string& key, std::initializer_list<std::string> airports) {
        FlightPlan plan;
        plan.aircraftKey = key;
        plan.line = key + ",N" + std::to_string(records.flightPlans.size() + 1) + ",100%,WEEK,IFR";
        for (const std::string& airport : airports) {
            plan.line += ",0/06:00,0/07:00,230,F,100," + airport;
            plan.legs.push_back(FlightLeg{airport});
        }
        records.flightPlans.push_back(plan);
    }
};

using Replace = bool (*)(const ImportedRecords&, DistributionMethod, uint32_t, std::ostream&,
                         WindowSink&, GenerationResults&);

// The program's replacement or the literal one, named for the test's name.
struct Engine {
    const char* name;
    Replace replace;

    friend void PrintTo(const Engine& engine, std::ostream* out) { *out << engine.name; }
};

// What a run gave: its results, the report's bytes and what the window saw.
struct Outcome {
    bool written = false;
    GenerationResults results;
    std::string report;
    std::vector<std::string> events;
    std::vector<StageProgress> progress;
    std::vector<testing_support::RecordedMessage> messages;

    // The report's lines without their CR LF.
    std::vector<std::string> ReportLines() const {
        std::vector<std::string> lines;
        size_t start = 0;
        for (size_t end; (end = report.find("\r\n", start)) != std::string::npos; start = end + 2) {
            lines.push_back(report.substr(start, end - start));
        }
        return lines;
    }
};

inline Outcome RunReplacement(Replace replace, const ImportedRecords& records,
                              DistributionMethod method = DistributionMethod::Evenly,
                              uint32_t seed = 1) {
    Outcome outcome;
    std::ostringstream report;
    RecordingGenSink window;
    outcome.written = replace(records, method, seed, report, window, outcome.results);
    outcome.report = report.str();
    outcome.events = window.events;
    outcome.progress = window.progress;
    outcome.messages = window.messages;
    return outcome;
}

// The whole of a run's results as text, so that a difference shows where it is.
inline std::string Describe(const GenerationResults& results) {
    std::string text;
    for (const auto& [key, aircraft] : results.newAircraft) {
        text += "aircraft " + key + "," + aircraft.secondField + ",\"" + aircraft.title + "\"\n";
    }
    for (const std::string& line : results.newPlanLines) {
        text += "plan " + line + "\n";
    }

    for (const auto& [title, flights] : results.flightCounts) {
        text += "count " + title + " = " + std::to_string(flights) + "\n";
    }
    return text;
}

// The coverage of a run as text: the batch program's lines, then the
// countries and the airports, which it does not print.
inline std::string Describe(const CoverageSummary& coverage) {
    std::string text;
    for (const std::string& line : CoverageSummaryLines(coverage)) {
        text += line + "\n";
    }
    for (const CountryShortfall& country : coverage.countries) {
        text += "Country: " + country.country + ": " + std::to_string(country.flights) + "\n";
    }
    for (const AirportCoverage& airport : coverage.airports) {
        const OutcomeCounts& flights = airport.flights;
        text += "Airport: " + airport.icao + ": " + std::to_string(flights.national) + " " +
                std::to_string(flights.worldwide) + " " + std::to_string(flights.generalAviation) +
                " " + std::to_string(flights.noReplacement) + "\n";
    }
    return text;
}

}  // namespace generation_testing

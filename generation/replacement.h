#pragma once

// The choice of a replacement aircraft for every flight of the imported
// traffic, and the report of every decision. The lines of report.txt, one
// decision each, ended by CR LF:
//
//   Unable to determine what category 'Old Title' belongs to, therefore all flights it performed will not be included into the new AI traffic
//   zero matching aircraft
//   ;not found airlines for next flight, will use GLOBAL:<three blanks>
//   GA plane will be used
//   ;cannot find appropriate airplane
//   For flight "CYVR,KSEA,(Canada,United States,)" for old aircraft Old Title was chosen New Title (MG# was 3)
//   Could not find a match for flight CYVR,KSEA,(Canada,GLOBAL,United States,)[ for aircraft Old Title (MG# was 0)
//
// and, for a plan whose aircraft key is not in Aircraft.txt, once per key:
//
//   Unable to find aircraft 'AC#7' in Aircraft.txt, therefore all flights it performed will not be included into the new AI traffic

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "aircraft/aircraft_model.h"
#include "aircraft/category_rules.h"
#include "airports/airport_directory.h"
#include "core/window_sink.h"
#include "generation/coverage.h"
#include "generation/distribution_method.h"
#include "traffic/traffic_records.h"

// What the three imports filled and a generation reads: the installed
// aircraft with the category rules, the airport directory, and the existing
// traffic. The generation never changes it.
struct ImportedRecords {
    std::vector<AircraftModel> aircraftModels;
    CategoryTable categories;
    AirportDirectory airportDirectory;
    std::map<std::string, TrafficAircraft> trafficAircraft;
    std::vector<FlightPlan> flightPlans;
};

// What one generation run produced. It belongs to the window or program that
// ran it, never to the imported records, which the generation only reads.
struct GenerationResults {
    // One FlightPlans.txt line per flight that got an aircraft, in plan order.
    std::vector<std::string> newPlanLines;
    // What each of them got: national, worldwide or general aviation.
    std::vector<FlightOutcome> planOutcomes;
    // The new Aircraft.txt entries, AC#1, AC#2, ... in the order in which their
    // titles were first chosen; one per title.
    std::map<std::string, NewAircraft> newAircraft;
    // Flights per chosen title.
    std::map<std::string, int> flightCounts;
    // What became of the flights, counted as they were decided.
    CoverageSummary coverage;
};

// The C runtime's rand(), carried here so that a seed gives the same run on
// every system: state = state * 214013 + 2531011 (mod 2^32), each draw bits
// 16 to 30 of the new state.
class RuntimeRandom {
  public:
    static constexpr int kMax = 32767;

    explicit RuntimeRandom(uint32_t seed) : state_(seed) {}

    int Next() {
        state_ = state_ * 214013u + 2531011u;
        return static_cast<int>((state_ >> 16) & 0x7FFFu);
    }

  private:
    uint32_t state_;
};

// Chooses an installed variation for every flight plan of `records`: one of
// the category of the plan's old aircraft, of an airline of a country the
// plan visits, else of an airline of "GLOBAL", else one without an airline;
// the flight is dropped when none fits. Writes the report lines to `report`
// as they are decided; shows the progress "N% processed" in the status box of
// `window` whenever the whole percentage changes, then flushes the report and
// lets the window's events run; shows a warning box per old title without a
// category.
//
// When no visited country and no "GLOBAL" entry has an airline, the search
// goes on with no airline at all, so that a variation without an airline can
// still fly the plan.
//
// False, with `results` empty, as soon as the report cannot be written: a
// report cut short must not pass for a complete run.
bool ReplaceTrafficAircraft(const ImportedRecords& records, DistributionMethod method,
                            uint32_t seed, std::ostream& report, WindowSink& window,
                            GenerationResults& results);

// The same with the coverage counted into `tally`; with none, the coverage
// stays empty. The generation always counts: the run without a tally is what
// the counting is held to, byte for byte and in time.
bool ReplaceTrafficAircraftTallied(const ImportedRecords& records, DistributionMethod method,
                                   uint32_t seed, std::ostream& report, WindowSink& window,
                                   GenerationResults& results, CoverageTally* tally);

#pragma once

// How well the installed aircraft cover the traffic after a generation: what
// became of every flight, by category and in all, the countries whose flights
// found no airline of their own, and the liveries whose installation would
// help most. The generation counts it as it decides, so that report.txt is
// never read back; the batch program prints it as
//
//   Summary: 60 flights: 41 national, 9 worldwide, 6 general aviation, 3 no replacement, 1 dropped
//   Category: Jet: 50 flights: 40 national, 9 worldwide, 0 general aviation, 1 no replacement
//   Install next: Jet: United Kingdom: 7 flights, 12 airlines (BRITANNIA, EASY, SPEEDBIRD)

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "airports/airport_directory.h"

// What became of one flight whose old aircraft has a category. A byte: the
// generation keeps one per plan.
enum class FlightOutcome : uint8_t {
    National,         // an airline that a country of the flight lists
    Worldwide,        // an airline found only once "GLOBAL" joined its countries
    GeneralAviation,  // a variation chosen after "GA plane will be used"
    NoReplacement,    // nothing fitted: the no-match line
};

struct OutcomeCounts {
    int national = 0;
    int worldwide = 0;
    int generalAviation = 0;
    int noReplacement = 0;

    // The flights that got an aircraft: the plans generated.
    int Chosen() const { return national + worldwide + generalAviation; }
    // The flights whose old aircraft had a category.
    int Searched() const { return Chosen() + noReplacement; }
    int& operator[](FlightOutcome outcome) {
        switch (outcome) {
            case FlightOutcome::National:
                return national;
            case FlightOutcome::Worldwide:
                return worldwide;
            case FlightOutcome::GeneralAviation:
                return generalAviation;
            case FlightOutcome::NoReplacement:
                break;
        }
        return noReplacement;
    }
    int operator[](FlightOutcome outcome) const {
        return const_cast<OutcomeCounts&>(*this)[outcome];
    }

    bool operator==(const OutcomeCounts&) const = default;
};

struct CategoryCoverage {
    std::string category;
    OutcomeCounts flights;

    bool operator==(const CategoryCoverage&) const = default;
};

// A country visited by flights that found no airline of their own; the
// empty name stands for airports the directory does not hold.
struct CountryShortfall {
    std::string country;
    int flights = 0;

    bool operator==(const CountryShortfall&) const = default;
};

// A livery of any airline of `country`, installed for `category`: the
// flights of the category, not flown by an airline of their own countries,
// that visit the country. A flight of two countries counts for each.
struct InstallSuggestion {
    std::string category;
    std::string country;
    int flights = 0;
    // The country's airlines in the nationality table, and the first three
    // of them in byte order.
    int airlineCount = 0;
    std::vector<std::string> firstAirlines;

    bool operator==(const InstallSuggestion&) const = default;
};

// An airport the traffic visits, and what became of the flights touching it.
struct AirportCoverage {
    std::string icao;
    OutcomeCounts flights;

    bool operator==(const AirportCoverage&) const = default;
};

// The four outcomes, in the order they are shown.
inline constexpr FlightOutcome kFlightOutcomes[] = {
    FlightOutcome::National, FlightOutcome::Worldwide, FlightOutcome::GeneralAviation,
    FlightOutcome::NoReplacement};

// "National", "Worldwide", "General aviation", "No replacement".
const char* OutcomeName(FlightOutcome outcome);

inline constexpr size_t kShortfallCountries = 15;
inline constexpr size_t kInstallSuggestions = 20;

struct CoverageSummary {
    OutcomeCounts totals;
    // Flights whose old aircraft has no category or is missing from
    // Aircraft.txt: never searched.
    int dropped = 0;
    // Every category that flies in the traffic, the most flights first, then
    // by name.
    std::vector<CategoryCoverage> categories;
    // The most flights first, then by name; at most kShortfallCountries.
    std::vector<CountryShortfall> countries;
    // The most flights first, then by category and by country; at most
    // kInstallSuggestions.
    std::vector<InstallSuggestion> installNext;
    // Every airport of the flights searched, in ICAO order.
    std::vector<AirportCoverage> airports;

    int Flights() const { return totals.Searched() + dropped; }

    bool operator==(const CoverageSummary&) const = default;
};

// Counts the flights while the generation decides them. It knows texts by
// the generation's own numbers: a category by the number Category gave it, a
// country by a number that the generation turns back into its name when it
// summarizes.
class CoverageTally {
  public:
    CoverageTally();
    ~CoverageTally();
    CoverageTally(const CoverageTally&) = delete;
    CoverageTally& operator=(const CoverageTally&) = delete;

    // The number of a category; the same name gives the same number.
    uint32_t Category(const std::string& name);
    // A category whose installed variations all lack an airline: no livery
    // helps its flights, so it is never suggested.
    void WithoutAirlines(uint32_t category) { withoutAirlines_[category] = true; }

    void Dropped() { ++dropped_; }
    // A flight of `category` that visited `countries` and `airports` (each
    // once; an airport is anything with a member `id`, the generation's
    // number of it).
    template <class Airport>
    void Searched(uint32_t category, FlightOutcome outcome, const uint32_t* countries,
                  size_t countryCount, const Airport* airports, size_t airportCount) {
        ++flights_[category][outcome];
        for (size_t i = 0; i < airportCount; ++i) {
            const uint32_t airport = airports[i].id;
            if (airport >= airportFlights_.size()) {
                airportFlights_.resize(airport + 1);
            }
            ++airportFlights_[airport][outcome];
        }
        if (outcome != FlightOutcome::National) {
            AddShortfall(category, countries, countryCount);
        }
    }

    // The generation's names of its numbers.
    struct Names {
        std::function<std::string_view(uint32_t country)> country;
        std::function<std::string_view(uint32_t airport)> airport;
    };
    // Looks the airlines of the countries up in the nationality table of
    // `directory`.
    CoverageSummary Summarize(const AirportDirectory& directory, const Names& names) const;

  private:
    class FlightGroups;

    void SummarizeCategories(CoverageSummary& summary) const;
    void SummarizeCountries(CoverageSummary& summary, const Names& names) const;
    void SummarizeInstalls(CoverageSummary& summary, const AirportDirectory& directory,
                           const Names& names) const;
    void SummarizeAirports(CoverageSummary& summary, const Names& names) const;
    void AddShortfall(uint32_t category, const uint32_t* countries, size_t countryCount);

    std::vector<std::string> categoryNames_;
    std::vector<OutcomeCounts> flights_;
    std::vector<bool> withoutAirlines_;
    // By the generation's airport number.
    std::vector<OutcomeCounts> airportFlights_;
    int dropped_ = 0;
    // The flights not flown by an airline of their own, by category and
    // countries: real traffic repeats the same few combinations.
    std::unique_ptr<FlightGroups> shortfalls_;
};

// The lines the batch program prints: one Summary, one Category per category,
// one Install next per suggestion.
std::vector<std::string> CoverageSummaryLines(const CoverageSummary& summary);

// What the summary window's "Save as CSV..." writes: its three tables, the
// categories, the countries without an airline of their own and the
// suggestions, each under a line naming it and a line of headings, a blank
// line between them; UTF-8 with a byte order mark, so that a spreadsheet
// reads the names right.
std::string CoverageCsv(const CoverageSummary& summary);

// How the tables name the empty country: airports the directory lacks.
inline constexpr const char* kAirportsNotInTheDirectory = "(airports not in the directory)";

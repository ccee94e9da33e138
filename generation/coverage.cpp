/*
 * Turns the counts that a CoverageTally gathers during a generation into a CoverageSummary, and
 * that summary into printed lines or CSV text. Category must give a name its number before flights
 * are counted under it. Flights without an airline of their own reach AddShortfall, which keeps
 * them grouped by category and countries. Summarize then walks those groups to rank countries and
 * suggest liveries, using the caller's Names to turn numbers back into text. The output functions
 * work from the finished summary alone and take its order as it stands.
 */
#include "generation/coverage.h"

#include <algorithm>
#include <cstring>

#include "core/csv.h"
#include "core/display_text.h"
#include "generation/text_ids.h"

// The flights of each combination of a category and the countries visited,
// the combination's numbers taken as the bytes of one text.
class CoverageTally::FlightGroups {
  public:
    // What ForEach hands to its visitor. `countries` points into a buffer that the next group
    // overwrites, so a visitor must not keep the pointer.
    struct Group {
        uint32_t category;
        const uint32_t* countries;
        size_t countryCount;
        int flights;
    };

    // The key is the category followed by the countries, so category 2 with countries 5 and 9 is
    // numbered by the 12 bytes of three numbers. The order of the countries is part of the key: 9
    // and 5 would form a second group, which leaves the summed figures unchanged.
    void Add(uint32_t category, const uint32_t* countries, size_t countryCount) {
        key_.assign(1, category);
        key_.insert(key_.end(), countries, countries + countryCount);
        const uint32_t id = ids_.Intern(std::string_view(reinterpret_cast<const char*>(key_.data()),
                                                         key_.size() * sizeof(uint32_t)));
        // Relies on new ids counting up from 0 without gaps: an id equal to the size is a
        // combination not met before, and flights_ stays indexed by id.
        if (id == flights_.size()) {
            flights_.push_back(0);
        }
        ++flights_[id];
    }

    // Rebuilds each key from its bytes. They are copied because a text need not be aligned for
    // uint32_t. Add always puts the category first, so key[0] exists even for a flight without
    // countries.
    template <class Visit>
    void ForEach(Visit visit) const {
        std::vector<uint32_t> key;
        for (uint32_t id = 0; id < ids_.size(); ++id) {
            const std::string_view bytes = ids_.Text(id);
            key.resize(bytes.size() / sizeof(uint32_t));
            std::memcpy(key.data(), bytes.data(), bytes.size());
            visit(Group{key[0], key.data() + 1, key.size() - 1, flights_[id]});
        }
    }

  private:
    // The id of a key in ids_ is its index in flights_; key_ is a scratch buffer kept between
    // calls so that Add need not allocate each time.
    TextIds ids_;
    std::vector<int> flights_;
    std::vector<uint32_t> key_;
};

// Constructor and destructor stand here, after FlightGroups is complete: the header only declares
// that class, and unique_ptr cannot delete an incomplete type.
CoverageTally::CoverageTally() : shortfalls_(std::make_unique<FlightGroups>()) {}

CoverageTally::~CoverageTally() = default;

// The number is the position in categoryNames_. flights_ and withoutAirlines_ grow by one entry
// along with it, so that one number indexes all three.
uint32_t CoverageTally::Category(const std::string& name) {
    const auto known = std::find(categoryNames_.begin(), categoryNames_.end(), name);
    if (known != categoryNames_.end()) {
        return static_cast<uint32_t>(known - categoryNames_.begin());
    }
    categoryNames_.push_back(name);
    flights_.emplace_back();
    withoutAirlines_.push_back(false);
    return static_cast<uint32_t>(categoryNames_.size() - 1);
}

// Lets the Searched template in the header reach FlightGroups, whose members are known only here.
void CoverageTally::AddShortfall(uint32_t category, const uint32_t* countries,
                                 size_t countryCount) {
    shortfalls_->Add(category, countries, countryCount);
}

namespace {

// The positions of the figures above 0, at most `most` of them, the largest
// first and equal ones in the order of `before`.
template <class Before>
std::vector<size_t> MostFirst(const std::vector<int>& figures, size_t most, Before before) {
    // With figures {0, 5, 2, 5} and `most` 2, the positions are 1, 2 and 3; the result holds 1 and
    // 3, in whichever order `before` puts them.
    std::vector<size_t> positions;
    for (size_t i = 0; i < figures.size(); ++i) {
        if (figures[i] > 0) {
            positions.push_back(i);
        }
    }
    // partial_sort needs a middle within the range, so the limit is cut to the number of positions
    // found.
    const size_t kept = std::min(positions.size(), most);
    std::partial_sort(positions.begin(), positions.begin() + static_cast<ptrdiff_t>(kept),
                      positions.end(), [&](size_t left, size_t right) {
                          return figures[left] != figures[right] ? figures[left] > figures[right]
                                                                 : before(left, right);
                      });
    positions.resize(kept);
    return positions;
}

// The airlines a country's liveries could be of: those the nationality table
// lists for it, but the empty name.
struct CountryAirlines {
    // Counts every named airline, while `first` stops at kAirlinesNamed; the two differ for a
    // country with more than three.
    int count = 0;
    std::vector<std::string> first;
};

constexpr size_t kAirlinesNamed = 3;

CountryAirlines AirlinesOf(const AirportDirectory& directory, std::string_view country) {
    CountryAirlines airlines;
    // The empty name stands for airports the directory lacks. Without airlines it gains nothing,
    // and so is never suggested.
    if (country.empty()) {
        return airlines;
    }
    if (const auto* listed = directory.FindCountryAirlines(std::string(country))) {
        // The set holds them in byte order.
        for (const std::string& airline : *listed) {
            if (airline.empty()) {
                continue;
            }
            if (airlines.first.size() < kAirlinesNamed) {
                airlines.first.push_back(airline);
            }
            ++airlines.count;
        }
    }
    return airlines;
}

}  // namespace

// Adds the outcomes into summary.totals, so the summary must come in with zero totals. Dropped
// flights are not among them.
void CoverageTally::SummarizeCategories(CoverageSummary& summary) const {
    for (size_t category = 0; category < flights_.size(); ++category) {
        const OutcomeCounts& counts = flights_[category];
        // A category can have a number without any flight counted under it; it is left out.
        if (counts.Searched() == 0) {
            continue;
        }
        summary.categories.push_back({categoryNames_[category], counts});
        for (const FlightOutcome outcome : kFlightOutcomes) {
            summary.totals[outcome] += counts[outcome];
        }
    }
    std::sort(summary.categories.begin(), summary.categories.end(),
              [](const CategoryCoverage& left, const CategoryCoverage& right) {
                  const int l = left.flights.Searched();
                  const int r = right.flights.Searched();
                  return l != r ? l > r : left.category < right.category;
              });
}

// A flight that visits two countries counts in both, so the figures can add up to more than the
// number of flights.
void CoverageTally::SummarizeCountries(CoverageSummary& summary, const Names& names) const {
    std::vector<int> countryFlights;
    shortfalls_->ForEach([&](const FlightGroups::Group& group) {
        for (size_t i = 0; i < group.countryCount; ++i) {
            const uint32_t country = group.countries[i];
            if (country >= countryFlights.size()) {
                countryFlights.resize(country + 1, 0);
            }
            countryFlights[country] += group.flights;
        }
    });
    for (const size_t country :
         MostFirst(countryFlights, kShortfallCountries, [&](size_t left, size_t right) {
             return names.country(static_cast<uint32_t>(left)) <
                    names.country(static_cast<uint32_t>(right));
         })) {
        summary.countries.push_back(
            {std::string(names.country(static_cast<uint32_t>(country))), countryFlights[country]});
    }
}

// Every pair of a category and a country gains the flights of the category
// not flown by an airline of their own that visit the country; a country
// without an airline to install, and a category no livery helps, gain none.
void CoverageTally::SummarizeInstalls(CoverageSummary& summary, const AirportDirectory& directory,
                                      const Names& names) const {
    std::vector<CountryAirlines> airlines;
    // Tells a country not yet looked up from one found to have no airlines, so each is looked up
    // once at most.
    std::vector<bool> looked;
    // The reference it returns is into `airlines`, which a call with a higher country number may
    // reallocate; use it before the next such call.
    const auto airlinesOf = [&](uint32_t country) -> const CountryAirlines& {
        if (country >= airlines.size()) {
            airlines.resize(country + 1);
            looked.resize(country + 1, false);
        }
        if (!looked[country]) {
            looked[country] = true;
            airlines[country] = AirlinesOf(directory, names.country(country));
        }
        return airlines[country];
    };
    // One more than the highest country number in the groups: the width of a row in `gains`. It
    // stays 0 without countries, and then no cell exists for the divisions below.
    uint32_t countryCount = 0;
    shortfalls_->ForEach([&](const FlightGroups::Group& group) {
        for (size_t i = 0; i < group.countryCount; ++i) {
            countryCount = std::max(countryCount, group.countries[i] + 1);
        }
    });
    std::vector<int> gains(categoryNames_.size() * countryCount, 0);
    shortfalls_->ForEach([&](const FlightGroups::Group& group) {
        if (withoutAirlines_[group.category]) {
            return;
        }
        // One row per category. With 4 countries, category 2 and country 3 share cell 2 * 4 + 3 =
        // 11, and categoryOf and countryOf get them back as 11 / 4 = 2 and 11 % 4 = 3. The size_t
        // keeps the product from wrapping at 32 bits.
        int* const row = gains.data() + size_t{group.category} * countryCount;
        for (size_t i = 0; i < group.countryCount; ++i) {
            if (airlinesOf(group.countries[i]).count > 0) {
                row[group.countries[i]] += group.flights;
            }
        }
    });
    const auto categoryOf = [&](size_t cell) { return categoryNames_[cell / countryCount]; };
    const auto countryOf = [&](size_t cell) { return static_cast<uint32_t>(cell % countryCount); };
    for (const size_t cell : MostFirst(gains, kInstallSuggestions, [&](size_t left, size_t right) {
             if (categoryOf(left) != categoryOf(right)) {
                 return categoryOf(left) < categoryOf(right);
             }
             return names.country(countryOf(left)) < names.country(countryOf(right));
         })) {
        const CountryAirlines& listed = airlinesOf(countryOf(cell));
        summary.installNext.push_back({categoryOf(cell),
                                       std::string(names.country(countryOf(cell))), gains[cell],
                                       listed.count, listed.first});
    }
}

void CoverageTally::SummarizeAirports(CoverageSummary& summary, const Names& names) const {
    for (uint32_t airport = 0; airport < airportFlights_.size(); ++airport) {
        // The vector is as long as the highest airport number needs, so numbers no searched flight
        // touched hold zeros and are skipped.
        if (airportFlights_[airport].Searched() == 0) {
            continue;
        }
        summary.airports.push_back({std::string(names.airport(airport)), airportFlights_[airport]});
    }
    std::sort(summary.airports.begin(), summary.airports.end(),
              [](const AirportCoverage& left, const AirportCoverage& right) {
                  return left.icao < right.icao;
              });
}

CoverageSummary CoverageTally::Summarize(const AirportDirectory& directory,
                                         const Names& names) const {
    CoverageSummary summary;
    summary.dropped = dropped_;
    SummarizeCategories(summary);
    SummarizeCountries(summary, names);
    SummarizeInstalls(summary, directory, names);
    SummarizeAirports(summary, names);
    return summary;
}

// No default case, so a compiler can warn when an outcome is added without a name; the return
// after the switch serves NoReplacement.
const char* OutcomeName(FlightOutcome outcome) {
    switch (outcome) {
        case FlightOutcome::National:
            return "National";
        case FlightOutcome::Worldwide:
            return "Worldwide";
        case FlightOutcome::GeneralAviation:
            return "General aviation";
        case FlightOutcome::NoReplacement:
            break;
    }
    return "No replacement";
}

namespace {

std::string AirlinesText(const InstallSuggestion& install) {
    std::string named;
    for (const std::string& airline : install.firstAirlines) {
        named += (named.empty() ? "" : ", ") + airline;
    }
    return named;
}

std::string CountsText(const OutcomeCounts& counts) {
    return std::to_string(counts.national) + " national, " + std::to_string(counts.worldwide) +
           " worldwide, " + std::to_string(counts.generalAviation) + " general aviation, " +
           std::to_string(counts.noReplacement) + " no replacement";
}

}  // namespace

// The flights of the Summary line include the dropped ones: 41 + 9 + 6 + 3 searched and 1 dropped
// make 60. The countries and airports are not printed.
std::vector<std::string> CoverageSummaryLines(const CoverageSummary& summary) {
    std::vector<std::string> lines;
    lines.push_back("Summary: " + std::to_string(summary.Flights()) +
                    " flights: " + CountsText(summary.totals) + ", " +
                    std::to_string(summary.dropped) + " dropped");
    for (const CategoryCoverage& category : summary.categories) {
        lines.push_back("Category: " + category.category + ": " +
                        std::to_string(category.flights.Searched()) +
                        " flights: " + CountsText(category.flights));
    }
    for (const InstallSuggestion& install : summary.installNext) {
        // The number of airlines is the country's full count, so it can exceed the names in the
        // brackets.
        lines.push_back("Install next: " + install.category + ": " + install.country + ": " +
                        std::to_string(install.flights) + " flights, " +
                        std::to_string(install.airlineCount) + " airlines (" +
                        AirlinesText(install) + ")");
    }
    return lines;
}

std::string CoverageCsv(const CoverageSummary& summary) {
    // The UTF-8 byte order mark; it must stay the very first bytes of the text.
    std::string csv = "\xEF\xBB\xBF";
    csv += CsvLine({"Categories"});
    std::vector<std::string> headings = {"Category", "Flights"};
    // Headings and rows both run through kFlightOutcomes, which keeps each figure under its own
    // heading.
    for (const FlightOutcome outcome : kFlightOutcomes) {
        headings.push_back(OutcomeName(outcome));
    }
    csv += CsvLine(headings);
    for (const CategoryCoverage& category : summary.categories) {
        std::vector<std::string> row = {ToDisplayUtf8(category.category),
                                        std::to_string(category.flights.Searched())};
        for (const FlightOutcome outcome : kFlightOutcomes) {
            row.push_back(std::to_string(category.flights[outcome]));
        }
        csv += CsvLine(row);
    }
    csv += "\r\n" + CsvLine({"Countries without an airline of their own"}) +
           CsvLine({"Country", "Flights"});
    for (const CountryShortfall& country : summary.countries) {
        // The empty country gets its label only here; the summary keeps the name empty.
        csv += CsvLine(
            {country.country.empty() ? kAirportsNotInTheDirectory : ToDisplayUtf8(country.country),
             std::to_string(country.flights)});
    }
    csv += "\r\n" + CsvLine({"Install next"}) +
           CsvLine({"Category", "Country", "Flights", "Airlines", "First airlines"});
    for (const InstallSuggestion& install : summary.installNext) {
        csv += CsvLine({ToDisplayUtf8(install.category), ToDisplayUtf8(install.country),
                        std::to_string(install.flights), std::to_string(install.airlineCount),
                        ToDisplayUtf8(AirlinesText(install))});
    }
    return csv;
}

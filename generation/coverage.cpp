/*
 * Tallies flights by category and outcome, and turns those that fell short into the countries most
 * affected and the airlines most worth installing. A category gets its number first; that number
 * then indexes the names, the outcome counts and the rows of the gains table. Shortfalls are kept
 * as groups of equal category and countries, so the summary works through distinct combinations
 * and not single flights. Summarizing goes over the groups three times: to sum countries and
 * number airlines, to fill the gains, and to find the country behind each suggestion. The finished
 * summary is then turned into text lines.
 */
#include "generation/coverage.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "generation/text_ids.h"

// The flights of each combination of a category and the countries visited,
// the combination's numbers taken as the bytes of one text.
class CoverageTally::FlightGroups {
  public:
    // A view for the length of one visit: countries points into a buffer that ForEach overwrites
    // for the next group.
    struct Group {
        uint32_t category;
        const uint32_t* countries;
        size_t countryCount;
        int flights;
    };

    // The order of the countries is part of the key, so category 1 with countries 5, 2 and with 2,
    // 5 makes two groups. The sums in Summarize come out the same either way.
    void Add(uint32_t category, const uint32_t* countries, size_t countryCount) {
        key_.assign(1, category);
        key_.insert(key_.end(), countries, countries + countryCount);
        const uint32_t id = ids_.Intern(std::string_view(reinterpret_cast<const char*>(key_.data()),
                                                         key_.size() * sizeof(uint32_t)));
        // Ids count up from 0, so an id equal to the size of flights_ is a new combination and
        // needs its counter; a known one has a smaller id.
        if (id == flights_.size()) {
            flights_.push_back(0);
        }
        ++flights_[id];
    }

    template <class Visit>
    void ForEach(Visit visit) const {
        // The numbers are copied out because the stored text need not be aligned for uint32_t. The
        // key is never empty, as Add puts the category first: 12 bytes are a category and two
        // countries.
        std::vector<uint32_t> key;
        for (uint32_t id = 0; id < ids_.size(); ++id) {
            const std::string_view bytes = ids_.Text(id);
            key.resize(bytes.size() / sizeof(uint32_t));
            std::memcpy(key.data(), bytes.data(), bytes.size());
            visit(Group{key[0], key.data() + 1, key.size() - 1, flights_[id]});
        }
    }

  private:
    // The id of a text in ids_ is the index of its counter in flights_; key_ is only a buffer that
    // Add reuses.
    TextIds ids_;
    std::vector<int> flights_;
    std::vector<uint32_t> key_;
};

CoverageTally::CoverageTally() : shortfalls_(std::make_unique<FlightGroups>()) {}

// Defined here, where FlightGroups is complete, because the unique_ptr must be able to delete it.
CoverageTally::~CoverageTally() = default;

// A name seen before gives its old number. A new one grows categoryNames_ and flights_ together,
// so that one number indexes both.
uint32_t CoverageTally::Category(const std::string& name) {
    const auto known = std::find(categoryNames_.begin(), categoryNames_.end(), name);
    if (known != categoryNames_.end()) {
        return static_cast<uint32_t>(known - categoryNames_.begin());
    }
    categoryNames_.push_back(name);
    flights_.emplace_back();
    return static_cast<uint32_t>(categoryNames_.size() - 1);
}

void CoverageTally::AddShortfall(uint32_t category, const uint32_t* countries,
                                 size_t countryCount) {
    shortfalls_->Add(category, countries, countryCount);
}

namespace {

// The airlines of the nationality table by number, and those of each country
// met, numbered lazily.
class AirlineNumbers {
  public:
    // Only references are kept, so the directory and the name function must outlive this object.
    AirlineNumbers(const AirportDirectory& directory, const CoverageTally::CountryName& name)
        : directory_(directory), name_(name) {}

    // The country's airlines that could be installed (not the empty name),
    // in ascending number.
    const std::vector<uint32_t>& Of(uint32_t country) {
        // Growing may move the lists, so a reference returned earlier holds only until a call with
        // a higher country number than any before. Summarize meets all its countries in the first
        // pass, after which nothing grows.
        if (country >= ofCountry_.size()) {
            ofCountry_.resize(country + 1);
            known_.resize(country + 1, false);
        }
        if (!known_[country]) {
            // Set before the lookup, so a country without airlines is not looked up again either.
            known_[country] = true;
            if (const auto* airlines =
                    directory_.FindCountryAirlines(std::string(name_(country)))) {
                for (const std::string& airline : *airlines) {
                    if (!airline.empty()) {
                        ofCountry_[country].push_back(Number(airline));
                    }
                }
            }
            // Summarize searches this list with a binary search, which needs it sorted.
            std::sort(ofCountry_[country].begin(), ofCountry_[country].end());
        }
        return ofCountry_[country];
    }

    const std::string& Name(uint32_t airline) const { return *names_[airline]; }
    size_t size() const { return names_.size(); }

  private:
    // The next free number is the count of names so far, and an airline listed by several
    // countries keeps the number it got first.
    uint32_t Number(const std::string& airline) {
        const auto [at, added] =
            numbers_.try_emplace(airline, static_cast<uint32_t>(names_.size()));
        if (added) {
            // Both this pointer and the map's key refer to the string in the directory's list,
            // which must stay unchanged while the numbers are in use.
            names_.push_back(&airline);
        }
        return at->second;
    }

    const AirportDirectory& directory_;
    const CoverageTally::CountryName& name_;
    std::unordered_map<std::string_view, uint32_t> numbers_;
    std::vector<const std::string*> names_;
    std::vector<std::vector<uint32_t>> ofCountry_;
    std::vector<bool> known_;
};

// The positions of the figures above 0, at most `most` of them, the largest
// first and equal ones in the order of `before`.
template <class Before>
std::vector<size_t> MostFirst(const std::vector<int>& figures, size_t most, Before before) {
    std::vector<size_t> positions;
    for (size_t i = 0; i < figures.size(); ++i) {
        if (figures[i] > 0) {
            positions.push_back(i);
        }
    }
    // Only the part that is kept gets sorted. With figures 0, 4, 7, 4 and a limit of 2, position 2
    // comes first, and `before` decides whether 1 or 3 follows.
    const size_t kept = std::min(positions.size(), most);
    std::partial_sort(positions.begin(), positions.begin() + static_cast<ptrdiff_t>(kept),
                      positions.end(), [&](size_t left, size_t right) {
                          return figures[left] != figures[right] ? figures[left] > figures[right]
                                                                 : before(left, right);
                      });
    positions.resize(kept);
    return positions;
}

}  // namespace

void CoverageTally::SummarizeCategories(CoverageSummary& summary) const {
    for (size_t category = 0; category < flights_.size(); ++category) {
        const OutcomeCounts& counts = flights_[category];
        // A category in which no flight was searched for gets no entry and adds nothing to the
        // totals.
        if (counts.Searched() == 0) {
            continue;
        }
        summary.categories.push_back({categoryNames_[category], counts});
        for (const FlightOutcome outcome : kFlightOutcomes) {
            summary.totals[outcome] += counts[outcome];
        }
    }
    // Busiest category first; equal ones go by name, which is unique, so the order does not depend
    // on when a category was first met.
    std::sort(summary.categories.begin(), summary.categories.end(),
              [](const CategoryCoverage& left, const CategoryCoverage& right) {
                  const int l = left.flights.Searched();
                  const int r = right.flights.Searched();
                  return l != r ? l > r : left.category < right.category;
              });
}

CoverageSummary CoverageTally::Summarize(const AirportDirectory& directory,
                                         const CountryName& name) const {
    CoverageSummary summary;
    summary.dropped = dropped_;
    SummarizeCategories(summary);

    // Every airline of the countries met gets its number first, so that the
    // gains fit in one table of categories by airlines.
    AirlineNumbers airlines(directory, name);
    // Indexed by country number. A flight between two countries counts in full for both, so these
    // figures can add up to more than the number of flights.
    std::vector<int> countryFlights;
    shortfalls_->ForEach([&](const FlightGroups::Group& group) {
        for (size_t i = 0; i < group.countryCount; ++i) {
            const uint32_t country = group.countries[i];
            if (country >= countryFlights.size()) {
                countryFlights.resize(country + 1, 0);
            }
            countryFlights[country] += group.flights;
            // Called only to number the airlines: the width of the gains table must be final
            // before it is allocated.
            airlines.Of(country);
        }
    });
    for (const size_t country :
         MostFirst(countryFlights, kShortfallCountries, [&](size_t left, size_t right) {
             return name(static_cast<uint32_t>(left)) < name(static_cast<uint32_t>(right));
         })) {
        summary.countries.push_back(
            {std::string(name(static_cast<uint32_t>(country))), countryFlights[country]});
    }

    // A flight not flown by an airline of its own countries found no usable
    // variation of any airline they list, so every one of those airlines
    // gains it in its category, once however many of its countries list it.
    const size_t airlineCount = airlines.size();
    // One row per category, one column per airline. With 5 airlines, cell 13 is category 2 and
    // airline 3: 13 / 5 and 13 % 5.
    std::vector<int> gains(categoryNames_.size() * airlineCount, 0);
    // Holds the last group in which an airline gained, which saves clearing a set of flags for
    // every group. Groups count from 1, so 0 means none yet.
    std::vector<uint32_t> gainedIn(airlineCount, 0);
    uint32_t groupNumber = 0;
    shortfalls_->ForEach([&](const FlightGroups::Group& group) {
        ++groupNumber;
        int* const row = gains.data() + size_t{group.category} * airlineCount;
        for (size_t i = 0; i < group.countryCount; ++i) {
            for (const uint32_t airline : airlines.Of(group.countries[i])) {
                if (gainedIn[airline] != groupNumber) {
                    gainedIn[airline] = groupNumber;
                    row[airline] += group.flights;
                }
            }
        }
    });
    // Without airlines the table is empty and no cell is returned, so the divisions by
    // airlineCount here and below are never reached with 0.
    const std::vector<size_t> cells =
        MostFirst(gains, kInstallSuggestions, [&](size_t left, size_t right) {
            const std::string& leftCategory = categoryNames_[left / airlineCount];
            const std::string& rightCategory = categoryNames_[right / airlineCount];
            if (leftCategory != rightCategory) {
                return leftCategory < rightCategory;
            }
            return airlines.Name(static_cast<uint32_t>(left % airlineCount)) <
                   airlines.Name(static_cast<uint32_t>(right % airlineCount));
        });

    // The country each suggested airline gains the most flights through.
    std::vector<std::vector<std::pair<uint32_t, int>>> through(cells.size());
    // Unlike the gains, this notes every country of a group that lists the airline, so one flight
    // can count for two countries.
    shortfalls_->ForEach([&](const FlightGroups::Group& group) {
        for (size_t s = 0; s < cells.size(); ++s) {
            if (cells[s] / airlineCount != group.category) {
                continue;
            }
            const uint32_t airline = static_cast<uint32_t>(cells[s] % airlineCount);
            for (size_t i = 0; i < group.countryCount; ++i) {
                const std::vector<uint32_t>& listed = airlines.Of(group.countries[i]);
                if (std::binary_search(listed.begin(), listed.end(), airline)) {
                    through[s].emplace_back(group.countries[i], group.flights);
                }
            }
        }
    });
    for (size_t s = 0; s < cells.size(); ++s) {
        std::vector<std::pair<uint32_t, int>>& byCountry = through[s];
        // Sorting brings the entries of one country together, so that each run can be summed in a
        // single pass.
        std::sort(byCountry.begin(), byCountry.end());
        // Every suggestion gained its flights through some country.
        std::pair<uint32_t, int> best{byCountry.front().first, 0};
        // The inner loop moves i on to the next country. Entries (4, 2), (4, 3), (9, 5) give 5
        // flights for country 4 and 5 for country 9, and the tie goes to the name that sorts
        // first.
        for (size_t i = 0; i < byCountry.size();) {
            std::pair<uint32_t, int> sum{byCountry[i].first, 0};
            for (; i < byCountry.size() && byCountry[i].first == sum.first; ++i) {
                sum.second += byCountry[i].second;
            }
            if (sum.second > best.second ||
                (sum.second == best.second && name(sum.first) < name(best.first))) {
                best = sum;
            }
        }
        // The figure is the airline's whole gain in the category, which can be more than what the
        // named country alone brings.
        summary.installNext.push_back(
            {categoryNames_[cells[s] / airlineCount],
             airlines.Name(static_cast<uint32_t>(cells[s] % airlineCount)),
             std::string(name(best.first)), gains[cells[s]]});
    }
    return summary;
}

namespace {

std::string CountsText(const OutcomeCounts& counts) {
    return std::to_string(counts.national) + " national, " + std::to_string(counts.worldwide) +
           " worldwide, " + std::to_string(counts.generalAviation) + " general aviation, " +
           std::to_string(counts.noReplacement) + " no replacement";
}

}  // namespace

// Keeps the order Summarize gave the entries. The affected countries in summary.countries get no
// line here.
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
        // Reads like "Install next: jet: Alfa (France): 12 flights", with the country the airline
        // gains most through in brackets.
        lines.push_back("Install next: " + install.category + ": " + install.airline + " (" +
                        install.country + "): " + std::to_string(install.flights) + " flights");
    }
    return lines;
}

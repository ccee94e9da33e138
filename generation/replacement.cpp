#include "generation/replacement.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <set>
#include <string_view>

// Real traffic has 100,000 plans and more, and users install thousands of
// liveries, so the run does not scan the catalogue per flight nor build sets
// of strings per flight. Every text of the run (airport, country, airline,
// title, key) is a small id; the indexes are built once per run; the working
// sets of a flight are small sorted vectors of ids; the candidates of a
// category for the airlines of one country are gathered once and kept. A
// flight then costs about its legs plus its real candidates, and every report
// line is written once, straight into the output buffer.

namespace {

constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kGlobal = "GLOBAL";
// The report is handed to its stream in pieces of about this size, so a run
// never holds more of it than that.
constexpr size_t kReportPiece = 1 << 16;

uint64_t HashText(std::string_view text) {
    uint64_t hash = 0x9E3779B97F4A7C15ull ^ text.size();
    size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        uint64_t word;
        std::memcpy(&word, text.data() + i, 8);
        hash = (hash ^ word) * 0xFF51AFD7ED558CCDull;
        hash ^= hash >> 32;
    }
    uint64_t word = 0;
    if (i < text.size()) {
        std::memcpy(&word, text.data() + i, text.size() - i);
    }
    hash = (hash ^ word) * 0xC4CEB9FE1A85EC53ull;
    return hash ^ (hash >> 29);
}

// Texts as dense ids 0, 1, 2, ... in the order they were first interned. The
// texts are views into the database (or literals), which the run only reads,
// so they stay valid for the whole run.
class TextIds {
  public:
    uint32_t Find(std::string_view text) const {
        if (slots_.empty()) {
            return kNone;
        }
        const size_t mask = slots_.size() - 1;
        for (size_t i = HashText(text) & mask;; i = (i + 1) & mask) {
            const uint32_t slot = slots_[i];
            if (slot == 0) {
                return kNone;
            }
            if (texts_[slot - 1] == text) {
                return slot - 1;
            }
        }
    }

    uint32_t Intern(std::string_view text) {
        if ((texts_.size() + 1) * 2 > slots_.size()) {
            Grow();
        }
        const size_t mask = slots_.size() - 1;
        for (size_t i = HashText(text) & mask;; i = (i + 1) & mask) {
            const uint32_t slot = slots_[i];
            if (slot == 0) {
                texts_.push_back(text);
                slots_[i] = static_cast<uint32_t>(texts_.size());
                return slots_[i] - 1;
            }
            if (texts_[slot - 1] == text) {
                return slot - 1;
            }
        }
    }

    std::string_view Text(uint32_t id) const { return texts_[id]; }
    uint32_t size() const { return static_cast<uint32_t>(texts_.size()); }

  private:
    void Grow() {
        std::vector<uint32_t> slots(std::max<size_t>(16, slots_.size() * 2), 0);
        const size_t mask = slots.size() - 1;
        for (uint32_t id = 0; id < texts_.size(); ++id) {
            size_t i = HashText(texts_[id]) & mask;
            while (slots[i] != 0) {
                i = (i + 1) & mask;
            }
            slots[i] = id + 1;
        }
        slots_.swap(slots);
    }

    std::vector<std::string_view> texts_;
    std::vector<uint32_t> slots_;
};

// A run of positions in the candidate pool.
struct Span {
    uint32_t offset = kNone;
    uint32_t size = 0;
};

// An installed variation that may fly for its category.
struct Candidate {
    uint32_t airline;
    uint32_t title;
};

// The installed models of one category.
struct CategoryIndex {
    int modelCount = 0;
    std::string modelCountText;
    // The variations that may fly for AI, models in catalogue order, each
    // model's variations in title order. A position in it is a candidate.
    std::vector<Candidate> candidates;
    // (airline, position) in ascending order: the candidates of one airline.
    std::vector<std::pair<uint32_t, uint32_t>> byAirline;
    // Per country: the positions whose airline the country lists, built the
    // first time a flight of this category visits the country.
    std::vector<Span> ofCountry;
    Span withoutAirline;
    bool withoutAirlineBuilt = false;
};

struct CountryInfo {
    // From air_nat.cfg; nullptr when the country has no entry.
    const std::set<std::string>* airlines = nullptr;
    uint32_t rank = 0;
    // Its airlines that some installed variation flies for.
    std::vector<uint32_t> installedAirlines;
    bool installedAirlinesBuilt = false;
};

// An old title of the traffic: its category's models, or none at all.
struct OldTitle {
    bool hasCategory = false;
    uint32_t category = kNone;  // kNone: a category without installed models
    bool reported = false;
};

struct OldAircraft {
    const TrafficAircraft* record;
    uint32_t title;
};

class Replacement {
  public:
    Replacement(const CTrafficDatabase& database, DistributionMethod method, uint32_t seed,
                std::ostream& report, WindowSink& window)
        : database_(database), method_(method), random_(seed), report_(report), window_(window) {
        noModels_.modelCountText = "0";
    }

    bool Run(GenerationResults& results);

  private:
    void IndexCatalogue();
    void IndexDirectory();
    void IndexTraffic();

    void Search(const FlightPlan& plan, const OldAircraft& old, uint32_t category);
    void CollectVisited(const FlightPlan& plan);
    void GatherAirlines();
    // Sets candidates_ to the positions of `category` that the gathered
    // countries' airlines fly, and with `withoutAirline` those of no airline.
    void CollectCandidates(CategoryIndex& category, bool withoutAirline);
    Span CountryCandidates(CategoryIndex& category, uint32_t country);
    Span CandidatesWithoutAirline(CategoryIndex& category);
    void Choose(const FlightPlan& plan, const OldAircraft& old, const CategoryIndex& category);
    void AppendFlightText(std::string_view closing);

    bool ShowProgress();
    bool PassReport(bool flush);
    void Append(std::string_view text) { buffer_.append(text); }
    bool Fail(GenerationResults& results);

    const CTrafficDatabase& database_;
    const DistributionMethod method_;
    RuntimeRandom random_;
    std::ostream& report_;
    WindowSink& window_;

    TextIds airlines_;
    TextIds titles_;
    TextIds modelCategories_;
    std::vector<CategoryIndex> categories_;
    // What the category of an old title has when no installed model is of it.
    CategoryIndex noModels_;
    std::vector<uint32_t> pool_;

    TextIds countries_;
    std::vector<CountryInfo> countryInfo_;
    uint32_t emptyCountry_ = kNone;
    uint32_t globalCountry_ = kNone;
    // Airports below directoryAirports_ are those of the directory, numbered
    // in ICAO order; the others were met in legs.
    TextIds airports_;
    std::vector<uint32_t> airportCountry_;
    uint32_t directoryAirports_ = 0;

    TextIds keys_;
    std::vector<OldAircraft> oldAircraft_;
    TextIds oldTitleIds_;
    std::vector<OldTitle> oldTitles_;
    TextIds missingKeys_;

    // Per chosen title: its flights and its aircraft number (0 for none yet).
    std::vector<int> flightCounts_;
    std::vector<uint32_t> aircraftNumber_;
    std::vector<std::string> aircraftKeys_;
    std::vector<std::pair<uint32_t, const std::string*>> newAircraft_;
    std::vector<std::string> newPlanLines_;

    // The flight's working sets.
    std::vector<uint32_t> visitedAirports_;
    std::vector<uint32_t> realCountries_;
    std::vector<uint32_t> visitedCountries_;
    std::vector<uint32_t> gathered_;
    std::vector<Span> spans_;
    std::vector<uint32_t> merged_;
    const uint32_t* candidates_ = nullptr;
    size_t candidateCount_ = 0;

    std::string buffer_;
    size_t processed_ = 0;
    int lastPercent_ = -1;
};

void Replacement::IndexCatalogue() {
    for (const AircraftModel& model : database_.aircraftModels()) {
        const uint32_t id = modelCategories_.Intern(model.category);
        if (id == categories_.size()) {
            categories_.emplace_back();
        }
        CategoryIndex& category = categories_[id];
        ++category.modelCount;
        for (const auto& [key, variation] : model.variations) {
            if (variation.useForAi) {
                category.candidates.push_back(
                    {airlines_.Intern(variation.atcAirline), titles_.Intern(variation.title)});
            }
        }
    }
    for (CategoryIndex& category : categories_) {
        category.modelCountText = std::to_string(category.modelCount);
        category.byAirline.reserve(category.candidates.size());
        for (uint32_t position = 0; position < category.candidates.size(); ++position) {
            category.byAirline.emplace_back(category.candidates[position].airline, position);
        }
        std::sort(category.byAirline.begin(), category.byAirline.end());
    }
    flightCounts_.assign(titles_.size(), 0);
    aircraftNumber_.assign(titles_.size(), 0);
}

void Replacement::IndexDirectory() {
    const AirportDirectory& directory = database_.airportDirectory();
    for (const auto& [icao, entry] : directory.airportIndex()) {
        airports_.Intern(icao);
        airportCountry_.push_back(countries_.Intern(entry.country));
    }
    directoryAirports_ = airports_.size();
    emptyCountry_ = countries_.Intern("");
    globalCountry_ = countries_.Intern(kGlobal);

    // The flight text lists the countries in name order, so a flight's
    // countries are kept sorted by the rank of their names.
    std::vector<uint32_t> byName(countries_.size());
    for (uint32_t id = 0; id < byName.size(); ++id) {
        byName[id] = id;
    }
    std::sort(byName.begin(), byName.end(), [this](uint32_t left, uint32_t right) {
        return countries_.Text(left) < countries_.Text(right);
    });
    countryInfo_.resize(countries_.size());
    for (uint32_t rank = 0; rank < byName.size(); ++rank) {
        CountryInfo& info = countryInfo_[byName[rank]];
        info.rank = rank;
        info.airlines = directory.FindCountryAirlines(std::string(countries_.Text(byName[rank])));
    }
}

void Replacement::IndexTraffic() {
    for (const auto& [key, aircraft] : database_.trafficAircraft()) {
        keys_.Intern(key);
        const uint32_t title = oldTitleIds_.Intern(aircraft.title);
        if (title == oldTitles_.size()) {
            OldTitle old;
            const std::string category =
                FindTrafficCategory(database_.categories(), aircraft.title);
            old.hasCategory = !category.empty();
            old.category = modelCategories_.Find(category);
            oldTitles_.push_back(old);
        }
        oldAircraft_.push_back({&aircraft, title});
    }
}

bool Replacement::Run(GenerationResults& results) {
    results = GenerationResults();
    IndexCatalogue();
    IndexDirectory();
    IndexTraffic();
    newPlanLines_.reserve(database_.flightPlans().size());
    buffer_.reserve(2 * kReportPiece);

    for (const FlightPlan& plan : database_.flightPlans()) {
        ++processed_;
        const uint32_t key = keys_.Find(plan.aircraftKey);
        if (key == kNone) {
            if (missingKeys_.Find(plan.aircraftKey) == kNone) {
                missingKeys_.Intern(plan.aircraftKey);
                Append("Unable to find aircraft '");
                Append(plan.aircraftKey);
                Append(
                    "' in Aircraft.txt, therefore all flights it performed will not be included "
                    "into the new AI traffic\r\n");
            }
        } else if (OldTitle& title = oldTitles_[oldAircraft_[key].title]; !title.hasCategory) {
            if (!title.reported) {
                title.reported = true;
                const size_t start = buffer_.size();
                Append("Unable to determine what category '");
                Append(oldAircraft_[key].record->title);
                Append(
                    "' belongs to, therefore all flights it performed will not be included into "
                    "the new AI traffic");
                std::string text = buffer_.substr(start);
                Append(kLineEnd);
                window_.ShowMessage(text + "\n", kProductName, MessageIcon::Warning);
            }
        } else {
            Search(plan, oldAircraft_[key], title.category);
            if (!ShowProgress()) {
                return Fail(results);
            }
        }
        if (buffer_.size() >= kReportPiece && !PassReport(false)) {
            return Fail(results);
        }
    }
    if (!PassReport(true)) {
        return Fail(results);
    }

    results.newPlanLines = std::move(newPlanLines_);
    for (uint32_t number = 0; number < newAircraft_.size(); ++number) {
        const auto [title, secondField] = newAircraft_[number];
        results.newAircraft.emplace_hint(
            results.newAircraft.end(), aircraftKeys_[number],
            NewAircraft{*secondField, std::string(titles_.Text(title))});
    }
    for (uint32_t title = 0; title < flightCounts_.size(); ++title) {
        if (flightCounts_[title] > 0) {
            results.flightCounts.emplace(titles_.Text(title), flightCounts_[title]);
        }
    }
    return true;
}

void Replacement::CollectVisited(const FlightPlan& plan) {
    visitedAirports_.clear();
    for (const FlightLeg& leg : plan.legs) {
        uint32_t airport = airports_.Find(leg.airport);
        if (airport == kNone) {
            airport = airports_.Intern(leg.airport);
            airportCountry_.push_back(emptyCountry_);
        }
        visitedAirports_.push_back(airport);
    }
    // Ids of the directory follow ICAO order; an airport met only in legs
    // is placed by its text.
    std::sort(visitedAirports_.begin(), visitedAirports_.end(),
              [this](uint32_t left, uint32_t right) {
                  if (left < directoryAirports_ && right < directoryAirports_) {
                      return left < right;
                  }
                  return airports_.Text(left) < airports_.Text(right);
              });
    visitedAirports_.erase(std::unique(visitedAirports_.begin(), visitedAirports_.end()),
                           visitedAirports_.end());

    realCountries_.clear();
    for (const uint32_t airport : visitedAirports_) {
        realCountries_.push_back(airportCountry_[airport]);
    }
    std::sort(realCountries_.begin(), realCountries_.end(), [this](uint32_t left, uint32_t right) {
        return countryInfo_[left].rank < countryInfo_[right].rank;
    });
    realCountries_.erase(std::unique(realCountries_.begin(), realCountries_.end()),
                         realCountries_.end());
}

void Replacement::GatherAirlines() {
    gathered_.clear();
    for (const uint32_t country : visitedCountries_) {
        const std::set<std::string>* airlines = countryInfo_[country].airlines;
        if (airlines != nullptr && !airlines->empty()) {
            gathered_.push_back(country);
        }
    }
}

Span Replacement::CountryCandidates(CategoryIndex& category, uint32_t country) {
    if (category.ofCountry.empty()) {
        category.ofCountry.resize(countryInfo_.size());
    }
    Span& span = category.ofCountry[country];
    if (span.offset != kNone) {
        return span;
    }
    CountryInfo& info = countryInfo_[country];
    if (!info.installedAirlinesBuilt) {
        info.installedAirlinesBuilt = true;
        for (const std::string& airline : *info.airlines) {
            const uint32_t id = airlines_.Find(airline);
            if (id != kNone) {
                info.installedAirlines.push_back(id);
            }
        }
    }
    const size_t offset = pool_.size();
    for (const uint32_t airline : info.installedAirlines) {
        auto it = std::lower_bound(category.byAirline.begin(), category.byAirline.end(),
                                   std::make_pair(airline, uint32_t{0}));
        for (; it != category.byAirline.end() && it->first == airline; ++it) {
            pool_.push_back(it->second);
        }
    }
    std::sort(pool_.begin() + offset, pool_.end());
    span = {static_cast<uint32_t>(offset), static_cast<uint32_t>(pool_.size() - offset)};
    return span;
}

Span Replacement::CandidatesWithoutAirline(CategoryIndex& category) {
    if (!category.withoutAirlineBuilt) {
        category.withoutAirlineBuilt = true;
        const size_t offset = pool_.size();
        const uint32_t none = airlines_.Find("");
        if (none != kNone) {
            auto it = std::lower_bound(category.byAirline.begin(), category.byAirline.end(),
                                       std::make_pair(none, uint32_t{0}));
            for (; it != category.byAirline.end() && it->first == none; ++it) {
                pool_.push_back(it->second);
            }
        }
        category.withoutAirline = {static_cast<uint32_t>(offset),
                                   static_cast<uint32_t>(pool_.size() - offset)};
    }
    return category.withoutAirline;
}

void Replacement::CollectCandidates(CategoryIndex& category, bool withoutAirline) {
    candidateCount_ = 0;
    if (category.candidates.empty()) {
        return;
    }
    // The spans are all made before any is read: making one may move the pool.
    spans_.clear();
    for (const uint32_t country : gathered_) {
        if (const Span span = CountryCandidates(category, country); span.size > 0) {
            spans_.push_back(span);
        }
    }
    if (withoutAirline) {
        if (const Span span = CandidatesWithoutAirline(category); span.size > 0) {
            spans_.push_back(span);
        }
    }
    if (spans_.size() <= 1) {
        candidateCount_ = spans_.empty() ? 0 : spans_[0].size;
        candidates_ = spans_.empty() ? nullptr : pool_.data() + spans_[0].offset;
        return;
    }
    // A variation whose airline two countries list is still one candidate.
    merged_.clear();
    for (const Span& span : spans_) {
        merged_.insert(merged_.end(), pool_.begin() + span.offset,
                       pool_.begin() + span.offset + span.size);
    }
    std::sort(merged_.begin(), merged_.end());
    merged_.erase(std::unique(merged_.begin(), merged_.end()), merged_.end());
    candidates_ = merged_.data();
    candidateCount_ = merged_.size();
}

void Replacement::Search(const FlightPlan& plan, const OldAircraft& old, uint32_t categoryId) {
    CategoryIndex& category = categoryId == kNone ? noModels_ : categories_[categoryId];
    if (category.modelCount == 0) {
        Append("zero matching aircraft\r\n");
    }
    CollectVisited(plan);
    visitedCountries_ = realCountries_;

    bool allowed = false;
    bool withoutAirline = false;
    bool globalLineWritten = false;
    bool replacedByGlobal = false;
    gathered_.clear();
    for (;;) {
        if (replacedByGlobal) {
            // The legs' countries come back beside "GLOBAL".
            replacedByGlobal = false;
            for (const uint32_t country : realCountries_) {
                const auto at =
                    std::lower_bound(visitedCountries_.begin(), visitedCountries_.end(), country,
                                     [this](uint32_t left, uint32_t right) {
                                         return countryInfo_[left].rank < countryInfo_[right].rank;
                                     });
                if (at == visitedCountries_.end() || *at != country) {
                    visitedCountries_.insert(at, country);
                }
            }
        }
        if (!allowed) {
            GatherAirlines();
            allowed = !gathered_.empty();
            if (!allowed && !globalLineWritten) {
                Append(";not found airlines for next flight, will use GLOBAL:   \r\n");
                globalLineWritten = true;
                visitedCountries_.assign(1, globalCountry_);
                replacedByGlobal = true;
                GatherAirlines();
                allowed = !gathered_.empty();
            }
        }
        CollectCandidates(category, withoutAirline);
        if (candidateCount_ > 0) {
            Choose(plan, old, category);
            return;
        }
        const auto global =
            std::lower_bound(visitedCountries_.begin(), visitedCountries_.end(), globalCountry_,
                             [this](uint32_t left, uint32_t right) {
                                 return countryInfo_[left].rank < countryInfo_[right].rank;
                             });
        if (global == visitedCountries_.end() || *global != globalCountry_) {
            visitedCountries_.insert(global, globalCountry_);
            allowed = false;
            continue;
        }
        if (!withoutAirline) {
            Append("GA plane will be used\r\n");
            withoutAirline = true;
            continue;
        }
        Append(";cannot find appropriate airplane\r\nCould not find a match for flight ");
        AppendFlightText(")[");
        Append(" for aircraft ");
        Append(old.record->title);
        Append(" (MG# was ");
        Append(category.modelCountText);
        Append(")\r\n");
        return;
    }
}

void Replacement::Choose(const FlightPlan& plan, const OldAircraft& old,
                         const CategoryIndex& category) {
    size_t index = 0;
    if (method_ == DistributionMethod::Evenly) {
        int best = 1000000;
        for (size_t i = 0; i < candidateCount_; ++i) {
            const int count = flightCounts_[category.candidates[candidates_[i]].title];
            if (count <= best) {
                best = count;
                index = i;
            }
        }
    } else {
        int r = 0;
        do {
            r = random_.Next();
        } while (r == RuntimeRandom::kMax);
        const double x = r * (1.0 / RuntimeRandom::kMax);
        index = static_cast<size_t>(static_cast<double>(candidateCount_) * x);
    }
    const uint32_t chosen = category.candidates[candidates_[index]].title;
    ++flightCounts_[chosen];

    Append("For flight \"");
    AppendFlightText(")");
    Append("\" for old aircraft ");
    Append(old.record->title);
    Append(" was chosen ");
    Append(titles_.Text(chosen));
    Append(" (MG# was ");
    Append(category.modelCountText);
    Append(")\r\n");

    if (aircraftNumber_[chosen] == 0) {
        newAircraft_.emplace_back(chosen, &old.record->secondField);
        aircraftNumber_[chosen] = static_cast<uint32_t>(newAircraft_.size());
        aircraftKeys_.push_back("AC#" + std::to_string(newAircraft_.size()));
    }
    const std::string& key = aircraftKeys_[aircraftNumber_[chosen] - 1];
    const size_t comma = plan.line.find(',');
    const std::string_view rest = comma == std::string::npos
                                      ? std::string_view()
                                      : std::string_view(plan.line).substr(comma + 1);
    std::string line;
    line.reserve(key.size() + 1 + rest.size());
    line.append(key).append(1, ',').append(rest);
    newPlanLines_.push_back(std::move(line));
}

void Replacement::AppendFlightText(std::string_view closing) {
    for (const uint32_t airport : visitedAirports_) {
        Append(airports_.Text(airport));
        buffer_.push_back(',');
    }
    buffer_.push_back('(');
    for (const uint32_t country : visitedCountries_) {
        Append(countries_.Text(country));
        buffer_.push_back(',');
    }
    Append(closing);
}

bool Replacement::ShowProgress() {
    const size_t flights = database_.flightPlans().size();
    const int percent =
        static_cast<int>(static_cast<double>(processed_) / static_cast<double>(flights) * 100);
    if (percent == lastPercent_) {
        return true;
    }
    lastPercent_ = percent;
    window_.SetStatusBox(std::to_string(percent) + "% processed");
    if (!PassReport(true)) {
        return false;
    }
    window_.PumpEvents();
    return true;
}

bool Replacement::PassReport(bool flush) {
    report_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    buffer_.clear();
    if (flush) {
        report_.flush();
    }
    return static_cast<bool>(report_);
}

bool Replacement::Fail(GenerationResults& results) {
    results = GenerationResults();
    return false;
}

}  // namespace

DistributionMethod MethodFromText(const std::string& text) {
    return text == "Randomly" ? DistributionMethod::Randomly : DistributionMethod::Evenly;
}

bool ReplaceTrafficAircraft(const CTrafficDatabase& database, DistributionMethod method,
                            uint32_t seed, std::ostream& report, WindowSink& window,
                            GenerationResults& results) {
    return Replacement(database, method, seed, report, window).Run(results);
}

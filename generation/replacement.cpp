#include "generation/replacement.h"

#include <algorithm>
#include <limits>
#include <set>
#include <string_view>

#include "core/stage_texts.h"
#include "generation/report_buffer.h"
#include "generation/text_ids.h"
#include "simulator/interrupts.h"

// Real traffic has 100,000 plans and more, and users install thousands of
// liveries, so the run does not scan the catalogue per flight nor build sets
// of strings per flight. Every text of the run (airport, country, airline,
// title, key) is a small id; the indexes are built once per run; the working
// sets of a flight are small sorted vectors of ids; the candidates of a
// category for the airlines of one country are gathered once and kept. A
// flight then costs about its legs plus its real candidates, and every report
// line is written once, straight into the output buffer.

namespace {

constexpr uint32_t kNone = TextIds::kNone;
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kGlobal = "GLOBAL";
// The report is handed to its stream in pieces of about this size, so a run
// never holds more of it than that.
constexpr size_t kReportPiece = 1 << 16;
// How many plans ahead the next ones are fetched: BM_Generate runs some 4 %
// faster with the two fetches than without.
constexpr size_t kLookAhead = 4;
// Plans whose legs are looked up together.
constexpr size_t kChunk = 1024;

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
    // The end of its report lines: "N)" and the line end.
    std::string countTail;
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
    bool hasAirlines = false;
    // Its name and a comma, as the flight text lists it.
    std::string listed;
    // Its airlines that some installed variation flies for.
    std::vector<uint32_t> installedAirlines;
    bool installedAirlinesBuilt = false;
};

// An old title of the traffic: its category's models, or none at all.
struct OldTitle {
    bool hasCategory = false;
    uint32_t category = kNone;  // kNone: a category without installed models
    bool reported = false;
    // What a chosen line holds between the flight text and the new title.
    std::string chosenMiddle;
    uint32_t tallied = kNone;  // its category's number in the coverage tally
};

struct OldAircraft {
    const TrafficAircraft* record;
    uint32_t title;
};

// An airport of a leg, with the leg's own text, which is at hand.
struct VisitedAirport {
    uint32_t id;
    std::string_view text;
};

// Inserts `value` at its sorted place in a short vector unless it is there.
template <class T, class Before, class Same>
inline bool InsertOnce(std::vector<T>& values, const T& value, Before before, Same same) {
    size_t at = values.size();
    while (at > 0 && before(value, values[at - 1])) {
        --at;
    }
    if (at > 0 && same(values[at - 1], value)) {
        return false;
    }
    values.push_back(value);
    for (size_t i = values.size() - 1; i > at; --i) {
        values[i] = values[i - 1];
    }
    values[at] = value;
    return true;
}

inline bool InsertCountry(std::vector<uint32_t>& countries, uint32_t country) {
    return InsertOnce(
        countries, country, [](uint32_t left, uint32_t right) { return left < right; },
        [](uint32_t left, uint32_t right) { return left == right; });
}

class Replacement {
  public:
    Replacement(const ImportedRecords& records, DistributionMethod method, uint32_t seed,
                std::ostream& report, WindowSink& window, CoverageTally* tally)
        : records_(records),
          method_(method),
          random_(seed),
          report_(report),
          window_(window),
          tally_(tally) {
        noModels_.countTail = "0)\r\n";
    }

    bool Run(GenerationResults& results);

  private:
    void IndexCatalogue();
    void IndexDirectory();
    void IndexTraffic();
    bool OnlyWithoutAirline(const CategoryIndex& category) const;

    // Looks up the airports of every leg of plans [begin, end) in one go:
    // a short loop that reaches far ahead in memory, where looking them up
    // plan by plan would wait for each in turn.
    void LookUpLegs(size_t begin, size_t end);
    FlightOutcome Search(const FlightPlan& plan, size_t inChunk, const OldAircraft& old,
                         const OldTitle& title);
    void CollectVisited(const FlightPlan& plan, size_t inChunk);
    void GatherAirlines();
    // Sets spans_ to the candidates of `category` that the gathered
    // countries' airlines fly, and with `withoutAirline` those of no airline.
    bool CollectCandidates(CategoryIndex& category, bool withoutAirline);
    Span CountryCandidates(CategoryIndex& category, uint32_t country);
    Span CandidatesWithoutAirline(CategoryIndex& category);
    // The title chosen among the candidates of spans_.
    uint32_t ChooseTitle();
    void Choose(const FlightPlan& plan, const OldAircraft& old, const OldTitle& title,
                const CategoryIndex& category);
    void PutFlightText();
    size_t FlightTextSize() const;
    char* CopyFlightText(char* out) const;

    void CountDropped() {
        if (tally_ != nullptr) {
            tally_->Dropped();
        }
    }

    int Percent(size_t processed) const;
    bool ShowProgress();
    bool PassReport(bool flush);
    bool Fail(GenerationResults& results);

    const ImportedRecords& records_;
    const DistributionMethod method_;
    RuntimeRandom random_;
    std::ostream& report_;
    WindowSink& window_;
    CoverageTally* const tally_;

    TextIds airlines_;
    TextIds titles_;
    // Per title: the title and what follows it on a chosen line.
    std::vector<std::string> titleTails_;
    TextIds modelCategories_;
    std::vector<CategoryIndex> categories_;
    // What the category of an old title has when no installed model is of it.
    CategoryIndex noModels_;
    // Candidates as position << 32 | title, each span in position order.
    std::vector<uint64_t> pool_;

    // Countries, numbered in name order, so that sorting their ids sorts
    // their names.
    TextIds countries_;
    std::vector<CountryInfo> countryInfo_;
    uint32_t emptyCountry_ = kNone;
    uint32_t globalCountry_ = kNone;
    // Airports with their countries. Those below directoryAirports_ are the
    // directory's, numbered in ICAO order; the others were met in legs.
    TextIds airports_;
    uint32_t directoryAirports_ = 0;

    TextIds keys_;
    std::vector<OldAircraft> oldAircraft_;
    TextIds oldTitleIds_;
    std::vector<OldTitle> oldTitles_;
    TextIds missingKeys_;

    // Per title: its flights and its aircraft number (0 for none yet).
    std::vector<int> flightCounts_;
    std::vector<uint32_t> aircraftNumber_;
    std::vector<std::string> aircraftKeys_;
    std::vector<std::pair<uint32_t, const std::string*>> newAircraft_;
    std::vector<std::string> newPlanLines_;
    std::vector<FlightOutcome> planOutcomes_;

    // The airports of the legs of the plans at hand, and where each plan's
    // begin.
    std::vector<TextIds::Found> legAirports_;
    std::vector<uint32_t> legStart_;

    // The flight's working sets, sorted.
    std::vector<VisitedAirport> visitedAirports_;
    std::vector<uint32_t> realCountries_;
    // The visited countries are the legs' own until "GLOBAL" joins them.
    std::vector<uint32_t> visitedCountries_;
    const std::vector<uint32_t>* visited_ = &realCountries_;
    // The legs' countries that have airlines, in no particular order.
    std::vector<uint32_t> realGathered_;
    // The countries whose airlines are allowed.
    std::vector<uint32_t> gathered_;
    const std::vector<uint32_t>* allowedFrom_ = &gathered_;
    std::vector<Span> spans_;
    std::vector<uint64_t> merged_;

    ReportBuffer buffer_;
    size_t processed_ = 0;
    int lastPercent_ = -1;
    size_t nextPercentAt_ = 0;
};

void Replacement::IndexCatalogue() {
    for (const AircraftModel& model : records_.aircraftModels) {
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
        category.countTail = std::to_string(category.modelCount) + ")\r\n";
        category.byAirline.reserve(category.candidates.size());
        for (uint32_t position = 0; position < category.candidates.size(); ++position) {
            category.byAirline.emplace_back(category.candidates[position].airline, position);
        }
        std::sort(category.byAirline.begin(), category.byAirline.end());
    }
    titleTails_.reserve(titles_.size());
    for (uint32_t title = 0; title < titles_.size(); ++title) {
        titleTails_.push_back(std::string(titles_.Text(title)) + " (MG# was ");
    }
    flightCounts_.assign(titles_.size(), 0);
    aircraftNumber_.assign(titles_.size(), 0);
}

void Replacement::IndexDirectory() {
    const AirportDirectory& directory = records_.airportDirectory;
    TextIds metCountries;
    airports_.Reserve(directory.airportIndex().size());
    for (const auto& [icao, entry] : directory.airportIndex()) {
        airports_.Intern(icao, metCountries.Intern(entry.country));
    }
    directoryAirports_ = airports_.size();
    metCountries.Intern("");
    metCountries.Intern(kGlobal);

    std::vector<uint32_t> byName(metCountries.size());
    for (uint32_t id = 0; id < byName.size(); ++id) {
        byName[id] = id;
    }
    std::sort(byName.begin(), byName.end(), [&metCountries](uint32_t left, uint32_t right) {
        return metCountries.Text(left) < metCountries.Text(right);
    });
    std::vector<uint32_t> renumbered(byName.size());
    countryInfo_.resize(byName.size());
    for (uint32_t id = 0; id < byName.size(); ++id) {
        renumbered[byName[id]] = countries_.Intern(metCountries.Text(byName[id]));
        CountryInfo& info = countryInfo_[id];
        const std::string name(countries_.Text(id));
        info.airlines = directory.FindCountryAirlines(name);
        info.hasAirlines = info.airlines != nullptr && !info.airlines->empty();
        info.listed = name + ",";
    }
    airports_.Renumber(renumbered);
    emptyCountry_ = countries_.Find("");
    globalCountry_ = countries_.Find(kGlobal);
}

// A category whose variations for AI all lack an airline; one without any is
// not, as a livery installed would help it.
bool Replacement::OnlyWithoutAirline(const CategoryIndex& category) const {
    const uint32_t none = airlines_.Find("");
    return !category.candidates.empty() &&
           std::all_of(category.candidates.begin(), category.candidates.end(),
                       [none](const Candidate& candidate) { return candidate.airline == none; });
}

void Replacement::IndexTraffic() {
    for (const auto& [key, aircraft] : records_.trafficAircraft) {
        keys_.Intern(key);
        const uint32_t title = oldTitleIds_.Intern(aircraft.title);
        if (title == oldTitles_.size()) {
            OldTitle old;
            const std::string category = FindTrafficCategory(records_.categories, aircraft.title);
            old.hasCategory = !category.empty();
            old.category = modelCategories_.Find(category);
            old.chosenMiddle = ")\" for old aircraft " + aircraft.title + " was chosen ";
            if (tally_ != nullptr && old.hasCategory) {
                old.tallied = tally_->Category(category);
                if (old.category != kNone && OnlyWithoutAirline(categories_[old.category])) {
                    tally_->WithoutAirlines(old.tallied);
                }
            }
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
    const std::vector<FlightPlan>& plans = records_.flightPlans;
    newPlanLines_.reserve(plans.size());

    for (size_t p = 0; p < plans.size(); ++p) {
        const FlightPlan& plan = plans[p];
        if (p % kChunk == 0) {
            LookUpLegs(p, std::min(p + kChunk, plans.size()));
        }
        // The line lies elsewhere in memory; the next ones are fetched while
        // this plan is decided.
        if (p + kLookAhead < plans.size()) {
            __builtin_prefetch(plans[p + kLookAhead].line.data());
        }
        ++processed_;
        const uint32_t key = keys_.Find(plan.aircraftKey);
        if (key == kNone) {
            CountDropped();
            if (missingKeys_.Find(plan.aircraftKey) == kNone) {
                missingKeys_.Intern(plan.aircraftKey);
                buffer_.Put("Unable to find aircraft '");
                buffer_.Put(plan.aircraftKey);
                buffer_.Put(
                    "' in Aircraft.txt, therefore all flights it performed will not be included "
                    "into the new AI traffic\r\n");
            }
        } else if (OldTitle& title = oldTitles_[oldAircraft_[key].title]; !title.hasCategory) {
            CountDropped();
            if (!title.reported) {
                title.reported = true;
                const std::string text = "Unable to determine what category '" +
                                         oldAircraft_[key].record->title +
                                         "' belongs to, therefore all flights it performed will "
                                         "not be included into the new AI traffic";
                buffer_.Put(text);
                buffer_.Put(kLineEnd);
                window_.ShowMessage(text + "\n", kProductName, MessageIcon::Warning);
            }
        } else {
            const FlightOutcome outcome = Search(plan, p % kChunk, oldAircraft_[key], title);
            if (outcome != FlightOutcome::NoReplacement) {
                planOutcomes_.push_back(outcome);
            }
            if (tally_ != nullptr) {
                tally_->Searched(title.tallied, outcome, realCountries_.data(),
                                 realCountries_.size(), visitedAirports_.data(),
                                 visitedAirports_.size());
            }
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
    results.planOutcomes = std::move(planOutcomes_);
    for (uint32_t number = 0; number < newAircraft_.size(); ++number) {
        const auto [title, secondField] = newAircraft_[number];
        results.newAircraft.emplace_hint(
            results.newAircraft.end(), aircraftKeys_[number],
            NewAircraft{*secondField, std::string(titles_.Text(title))});
    }
    if (tally_ != nullptr) {
        results.coverage =
            tally_->Summarize(records_.airportDirectory,
                              {[this](uint32_t country) { return countries_.Text(country); },
                               [this](uint32_t airport) { return airports_.Text(airport); }});
    }
    for (uint32_t title = 0; title < flightCounts_.size(); ++title) {
        if (flightCounts_[title] > 0) {
            results.flightCounts.emplace(titles_.Text(title), flightCounts_[title]);
        }
    }
    return true;
}

void Replacement::LookUpLegs(size_t begin, size_t end) {
    const std::vector<FlightPlan>& plans = records_.flightPlans;
    legAirports_.clear();
    legStart_.clear();
    for (size_t p = begin; p < end; ++p) {
        if (p + kLookAhead < end) {
            __builtin_prefetch(plans[p + kLookAhead].legs.data());
        }
        legStart_.push_back(static_cast<uint32_t>(legAirports_.size()));
        for (const FlightLeg& leg : plans[p].legs) {
            TextIds::Found found = airports_.Lookup(leg.airport);
            if (found.id == kNone) {
                found = {airports_.Intern(leg.airport, emptyCountry_), emptyCountry_};
            }
            legAirports_.push_back(found);
        }
    }
    legStart_.push_back(static_cast<uint32_t>(legAirports_.size()));
}

void Replacement::CollectVisited(const FlightPlan& plan, size_t inChunk) {
    // Each leg goes straight to its sorted place; the vectors are sized for
    // every leg first and worked on in place.
    const size_t legs = plan.legs.size();
    visitedAirports_.resize(legs);
    realCountries_.resize(legs);
    realGathered_.resize(legs);
    VisitedAirport* const airports = visitedAirports_.data();
    uint32_t* const countries = realCountries_.data();
    uint32_t* const gathered = realGathered_.data();
    size_t airportCount = 0;
    size_t countryCount = 0;
    size_t gatheredCount = 0;
    const uint32_t directory = directoryAirports_;
    const TextIds::Found* looked = legAirports_.data() + legStart_[inChunk];
    for (const FlightLeg& leg : plan.legs) {
        const TextIds::Found found = *looked++;
        // Ids of the directory follow ICAO order; an airport met only in
        // legs is placed by its text.
        const VisitedAirport airport{found.id, leg.airport};
        size_t at = airportCount;
        while (at > 0 && (airport.id < directory && airports[at - 1].id < directory
                              ? airport.id < airports[at - 1].id
                              : airport.text < airports[at - 1].text)) {
            --at;
        }
        if (at > 0 && airports[at - 1].id == airport.id) {
            continue;
        }
        for (size_t i = airportCount; i > at; --i) {
            airports[i] = airports[i - 1];
        }
        airports[at] = airport;
        ++airportCount;

        const uint32_t country = found.value;
        at = countryCount;
        while (at > 0 && country < countries[at - 1]) {
            --at;
        }
        if (at > 0 && countries[at - 1] == country) {
            continue;
        }
        for (size_t i = countryCount; i > at; --i) {
            countries[i] = countries[i - 1];
        }
        countries[at] = country;
        ++countryCount;
        if (countryInfo_[country].hasAirlines) {
            gathered[gatheredCount++] = country;
        }
    }
    visitedAirports_.resize(airportCount);
    realCountries_.resize(countryCount);
    realGathered_.resize(gatheredCount);
}

void Replacement::GatherAirlines() {
    if (visited_ == &realCountries_) {
        allowedFrom_ = &realGathered_;
        return;
    }
    allowedFrom_ = &gathered_;
    gathered_.clear();
    for (const uint32_t country : visitedCountries_) {
        if (countryInfo_[country].hasAirlines) {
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
            pool_.push_back(uint64_t{it->second} << 32 | category.candidates[it->second].title);
        }
    }
    std::sort(pool_.begin() + static_cast<ptrdiff_t>(offset), pool_.end());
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
                pool_.push_back(uint64_t{it->second} << 32 | category.candidates[it->second].title);
            }
        }
        category.withoutAirline = {static_cast<uint32_t>(offset),
                                   static_cast<uint32_t>(pool_.size() - offset)};
    }
    return category.withoutAirline;
}

bool Replacement::CollectCandidates(CategoryIndex& category, bool withoutAirline) {
    spans_.clear();
    if (category.candidates.empty()) {
        return false;
    }
    for (const uint32_t country : *allowedFrom_) {
        if (const Span span = CountryCandidates(category, country); span.size > 0) {
            spans_.push_back(span);
        }
    }
    if (withoutAirline) {
        if (const Span span = CandidatesWithoutAirline(category); span.size > 0) {
            spans_.push_back(span);
        }
    }
    return !spans_.empty();
}

FlightOutcome Replacement::Search(const FlightPlan& plan, size_t inChunk, const OldAircraft& old,
                                  const OldTitle& title) {
    CategoryIndex& category = title.category == kNone ? noModels_ : categories_[title.category];
    if (category.modelCount == 0) {
        buffer_.Put("zero matching aircraft\r\n");
    }
    CollectVisited(plan, inChunk);
    visited_ = &realCountries_;

    bool allowed = false;
    bool withoutAirline = false;
    bool globalLineWritten = false;
    bool replacedByGlobal = false;
    gathered_.clear();
    allowedFrom_ = &gathered_;
    for (;;) {
        if (replacedByGlobal) {
            // The legs' countries come back beside "GLOBAL".
            replacedByGlobal = false;
            for (const uint32_t country : realCountries_) {
                InsertCountry(visitedCountries_, country);
            }
        }
        if (!allowed) {
            GatherAirlines();
            allowed = !allowedFrom_->empty();
            if (!allowed && !globalLineWritten) {
                buffer_.Put(";not found airlines for next flight, will use GLOBAL:   \r\n");
                globalLineWritten = true;
                visitedCountries_.assign(1, globalCountry_);
                visited_ = &visitedCountries_;
                replacedByGlobal = true;
                GatherAirlines();
                allowed = !allowedFrom_->empty();
            }
        }
        if (CollectCandidates(category, withoutAirline)) {
            Choose(plan, old, title, category);
            // Until "GLOBAL" joins them, the countries are the legs' own.
            return withoutAirline                ? FlightOutcome::GeneralAviation
                   : visited_ == &realCountries_ ? FlightOutcome::National
                                                 : FlightOutcome::Worldwide;
        }
        if (!std::binary_search(visited_->begin(), visited_->end(), globalCountry_)) {
            if (visited_ == &realCountries_) {
                visitedCountries_ = realCountries_;
                visited_ = &visitedCountries_;
            }
            InsertCountry(visitedCountries_, globalCountry_);
            allowed = false;
            continue;
        }
        if (!withoutAirline) {
            buffer_.Put("GA plane will be used\r\n");
            withoutAirline = true;
            continue;
        }
        buffer_.Put(";cannot find appropriate airplane\r\nCould not find a match for flight ");
        PutFlightText();
        buffer_.Put(")[ for aircraft ");
        buffer_.Put(old.record->title);
        buffer_.Put(" (MG# was ");
        buffer_.Put(category.countTail);
        return FlightOutcome::NoReplacement;
    }
}

uint32_t Replacement::ChooseTitle() {
    if (method_ == DistributionMethod::Evenly) {
        // The last candidate, in candidate order, of those with the fewest
        // flights so far; a candidate that two countries give is one and the
        // same position, so the spans need no merging. Counts start from
        // 1000000: should every count be above it, the first candidate wins.
        uint64_t best = std::numeric_limits<uint64_t>::max();
        uint64_t first = std::numeric_limits<uint64_t>::max();
        uint32_t bestTitle = kNone;
        for (const Span& span : spans_) {
            const uint64_t* candidates = pool_.data() + span.offset;
            first = std::min(first, candidates[0]);
            for (uint32_t i = 0; i < span.size; ++i) {
                const uint32_t position = static_cast<uint32_t>(candidates[i] >> 32);
                const uint32_t title = static_cast<uint32_t>(candidates[i]);
                const uint64_t key = uint64_t{static_cast<uint32_t>(flightCounts_[title])} << 32 |
                                     (kNone - position);
                const bool better = key < best;
                best = better ? key : best;
                bestTitle = better ? title : bestTitle;
            }
        }
        return (best >> 32) <= 1000000 ? bestTitle : static_cast<uint32_t>(first);
    }
    const uint64_t* positions = pool_.data() + spans_[0].offset;
    size_t count = spans_[0].size;
    if (spans_.size() > 1) {
        // A variation whose airline two countries list is one candidate.
        merged_.clear();
        for (const Span& span : spans_) {
            merged_.insert(merged_.end(), pool_.begin() + span.offset,
                           pool_.begin() + span.offset + span.size);
        }
        std::sort(merged_.begin(), merged_.end());
        merged_.erase(std::unique(merged_.begin(), merged_.end()), merged_.end());
        positions = merged_.data();
        count = merged_.size();
    }
    int r = 0;
    do {
        r = random_.Next();
    } while (r == RuntimeRandom::kMax);
    const double x = r * (1.0 / RuntimeRandom::kMax);
    return static_cast<uint32_t>(positions[static_cast<size_t>(static_cast<double>(count) * x)]);
}

void Replacement::Choose(const FlightPlan& plan, const OldAircraft& old, const OldTitle& title,
                         const CategoryIndex& category) {
    const uint32_t chosen = ChooseTitle();
    ++flightCounts_[chosen];

    constexpr std::string_view kStart = "For flight \"";
    const std::string& tail = titleTails_[chosen];
    char* out = buffer_.Reserve(kStart.size() + FlightTextSize() + title.chosenMiddle.size() +
                                tail.size() + category.countTail.size());
    out = ReportBuffer::Copy(out, kStart);
    out = CopyFlightText(out);
    out = ReportBuffer::Copy(out, title.chosenMiddle);
    out = ReportBuffer::Copy(out, tail);
    out = ReportBuffer::Copy(out, category.countTail);
    buffer_.Commit(out);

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

// The flight as the report names it: its airports, each followed by a comma,
// then its countries in brackets, each followed by a comma; the closing
// bracket is the caller's.
void Replacement::PutFlightText() {
    buffer_.Commit(CopyFlightText(buffer_.Reserve(FlightTextSize())));
}

size_t Replacement::FlightTextSize() const {
    size_t size = 1;
    for (const VisitedAirport& airport : visitedAirports_) {
        size += airport.text.size() + 1;
    }
    for (const uint32_t country : *visited_) {
        size += countryInfo_[country].listed.size();
    }
    return size;
}

char* Replacement::CopyFlightText(char* out) const {
    for (const VisitedAirport& airport : visitedAirports_) {
        out = ReportBuffer::Copy(out, airport.text);
        *out++ = ',';
    }
    *out++ = '(';
    for (const uint32_t country : *visited_) {
        out = ReportBuffer::Copy(out, countryInfo_[country].listed);
    }
    return out;
}

int Replacement::Percent(size_t processed) const {
    const size_t flights = records_.flightPlans.size();
    return static_cast<int>(static_cast<double>(processed) / static_cast<double>(flights) * 100);
}

bool Replacement::ShowProgress() {
    // The percentage never falls as the count grows, so it is worked out
    // only from the count at which it next rises.
    if (processed_ < nextPercentAt_) {
        return true;
    }
    const int percent = Percent(processed_);
    size_t low = processed_ + 1;
    size_t high = records_.flightPlans.size() + 1;
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        if (Percent(middle) > percent) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    nextPercentAt_ = low;
    if (percent == lastPercent_) {
        return true;
    }
    lastPercent_ = percent;
    if (!PassReport(true)) {
        return false;
    }
    window_.Progress({PercentProcessedText(percent), processed_, records_.flightPlans.size()});
    return PendingInterrupt() == 0;
}

bool Replacement::PassReport(bool flush) {
    report_.write(buffer_.View().data(), static_cast<std::streamsize>(buffer_.size()));
    buffer_.Clear();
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

bool ReplaceTrafficAircraft(const ImportedRecords& records, DistributionMethod method,
                            uint32_t seed, std::ostream& report, WindowSink& window,
                            GenerationResults& results) {
    CoverageTally tally;
    return ReplaceTrafficAircraftTallied(records, method, seed, report, window, results, &tally);
}

bool ReplaceTrafficAircraftTallied(const ImportedRecords& records, DistributionMethod method,
                                   uint32_t seed, std::ostream& report, WindowSink& window,
                                   GenerationResults& results, CoverageTally* tally) {
    return Replacement(records, method, seed, report, window, tally).Run(results);
}

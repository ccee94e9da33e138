/*
 * Gives the flights new aircraft by a plain search and counts how well each search went. The plans
 * are taken in order: the old aircraft is looked up, its title gives a category, and that
 * category's models are searched with airlines widened step by step until a variation fits or the
 * flight is given up. LiteralCoverage gets the outcome of each search and turns its running counts
 * into a summary at the end. Flight counts, random draws and new aircraft numbers carry over from
 * plan to plan, so the order of the plans shapes the result.
 */
#include "tests/generation/literal_generation.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

const std::string kGlobal = "GLOBAL";

// The pointers lead into the caller's vector and hold only while it is neither changed nor
// destroyed. They keep its order, which settles ties under Evenly and decides what a random index
// lands on.
std::vector<const AircraftModel*> FindCandidateModels(const std::vector<AircraftModel>& models,
                                                      const std::string& category) {
    std::vector<const AircraftModel*> candidates;
    for (const AircraftModel& model : models) {
        if (model.category == category) {
            candidates.push_back(&model);
        }
    }
    return candidates;
}

// A comma follows every name, the last one too: CYVR and KSEA with Canada and United States,
// closed by ")", give "CYVR,KSEA,(Canada,United States,)". Being sets, the names come sorted and
// without repeats.
std::string FlightText(const std::set<std::string>& visitedAirports,
                       const std::set<std::string>& visitedCountries, const std::string& closing) {
    std::string text;
    for (const std::string& airport : visitedAirports) {
        text += airport + ",";
    }
    text += "(";
    for (const std::string& country : visitedCountries) {
        text += country + ",";
    }
    return text + closing;
}

// The coverage by its definitions: a flight is national when the chosen
// variation's airline is one its own countries list. A flight that is not
// counts for every pair of its category and a country it visits (found in
// the directory) that lists an airline, unless the category's usable
// variations are all without an airline. Every airport a flight visits
// counts the flight's outcome once.
class LiteralCoverage {
  public:
    // Keeps a reference, so the records must outlive this object.
    explicit LiteralCoverage(const ImportedRecords& records) : records_(records) {}

    void Dropped() { ++summary_.dropped; }

    // Works out the flight's countries again from its legs, because the search may have put GLOBAL
    // among its own. Counts one flight per call, so it must be called once for each flight
    // searched.
    FlightOutcome Searched(const std::string& category, const FlightPlan& plan, bool chosen,
                           bool afterGaLine, const std::string& chosenAirline) {
        std::set<std::string> ownCountries;
        std::set<std::string> foundCountries;
        std::set<std::string> airports;
        for (const FlightLeg& leg : plan.legs) {
            AirportEntry entry;
            if (records_.airportDirectory.LookupAirport(leg.airport, entry)) {
                foundCountries.insert(entry.country);
            }
            // An airport missing from the directory still adds the country of a fresh entry here,
            // but not to foundCountries. It therefore counts as a shortfall without suggesting an
            // installation.
            ownCountries.insert(entry.country);
            airports.insert(leg.airport);
        }
        std::set<std::string> ownAirlines;
        for (const std::string& country : ownCountries) {
            if (const auto* airlines = records_.airportDirectory.FindCountryAirlines(country)) {
                ownAirlines.insert(airlines->begin(), airlines->end());
            }
        }
        // The order of the tests matters: a flight without a choice has no airline to look up, and
        // one served after the GA line is general aviation whatever its airline. A KSEA flight
        // given Charter from the GLOBAL list is worldwide when United States lists just Alaska and
        // Delta.
        const FlightOutcome outcome = !chosen       ? FlightOutcome::NoReplacement
                                      : afterGaLine ? FlightOutcome::GeneralAviation
                                      : ownAirlines.count(chosenAirline) ? FlightOutcome::National
                                                                         : FlightOutcome::Worldwide;
        ++byCategory_[category][outcome];
        ++summary_.totals[outcome];
        for (const std::string& airport : airports) {
            ++airportFlights_[airport][outcome];
        }
        if (outcome == FlightOutcome::National) {
            return outcome;
        }
        // A flight between two countries counts in both, so these numbers can add up to more than
        // the flights.
        for (const std::string& country : ownCountries) {
            ++countryFlights_[country];
        }
        if (OnlyWithoutAirline(category)) {
            return outcome;
        }
        for (const std::string& country : foundCountries) {
            // AirlinesOf leaves out the empty name, so a country that lists nothing else makes no
            // pair.
            if (!country.empty() && !AirlinesOf(country).empty()) {
                ++pairs_[{category, country}];
            }
        }
        return outcome;
    }

    // Works on a copy of the running counts, so calling it changes nothing.
    CoverageSummary Summary() const {
        CoverageSummary summary = summary_;
        for (const auto& [category, counts] : byCategory_) {
            summary.categories.push_back({category, counts});
        }
        // The map hands the categories over by name and the sort is stable, so equal counts stay
        // in name order.
        std::stable_sort(summary.categories.begin(), summary.categories.end(),
                         [](const CategoryCoverage& left, const CategoryCoverage& right) {
                             return left.flights.Searched() > right.flights.Searched();
                         });
        for (const auto& [country, flights] : countryFlights_) {
            summary.countries.push_back({country, flights});
        }
        std::stable_sort(summary.countries.begin(), summary.countries.end(),
                         [](const CountryShortfall& left, const CountryShortfall& right) {
                             return left.flights > right.flights;
                         });
        // Cut after sorting, so that the countries with the most flights are the ones kept.
        if (summary.countries.size() > kShortfallCountries) {
            summary.countries.resize(kShortfallCountries);
        }
        for (const auto& [pair, flights] : pairs_) {
            const std::vector<std::string> airlines = AirlinesOf(pair.second);
            // The count covers all of the country's named airlines, the list at most the first
            // three: five airlines give the number 5 and three names.
            summary.installNext.push_back(
                {pair.first, pair.second, flights, static_cast<int>(airlines.size()),
                 std::vector<std::string>(
                     airlines.begin(), airlines.begin() + std::min<size_t>(3, airlines.size()))});
        }
        std::stable_sort(summary.installNext.begin(), summary.installNext.end(),
                         [](const InstallSuggestion& left, const InstallSuggestion& right) {
                             return left.flights > right.flights;
                         });
        if (summary.installNext.size() > kInstallSuggestions) {
            summary.installNext.resize(kInstallSuggestions);
        }
        for (const auto& [icao, flights] : airportFlights_) {
            summary.airports.push_back({icao, flights});
        }
        return summary;
    }

  private:
    // The country's airlines but the empty name, sorted.
    std::vector<std::string> AirlinesOf(const std::string& country) const {
        std::vector<std::string> named;
        if (const auto* airlines = records_.airportDirectory.FindCountryAirlines(country)) {
            for (const std::string& airline : *airlines) {
                if (!airline.empty()) {
                    named.push_back(airline);
                }
            }
        }
        std::sort(named.begin(), named.end());
        return named;
    }

    // True only when there is a usable variation and none of them has an airline. A category with
    // no usable variation at all gives false, so its flights still count towards the pairs.
    bool OnlyWithoutAirline(const std::string& category) const {
        bool any = false;
        for (const AircraftModel* model : FindCandidateModels(records_.aircraftModels, category)) {
            for (const auto& [title, variation] : model->variations) {
                if (variation.useForAi) {
                    if (!variation.atcAirline.empty()) {
                        return false;
                    }
                    any = true;
                }
            }
        }
        return any;
    }

    const ImportedRecords& records_;
    CoverageSummary summary_;
    std::map<std::string, OutcomeCounts> byCategory_;
    std::map<std::string, int> countryFlights_;
    // Keyed by category, then country.
    std::map<std::pair<std::string, std::string>, int> pairs_;
    std::map<std::string, OutcomeCounts> airportFlights_;
};

}  // namespace

// Returns false, with the results emptied, once the report stream has failed. Flights that are
// dropped or find no aircraft do not make it fail.
bool ReplaceTrafficAircraftLiterally(const ImportedRecords& records, DistributionMethod method,
                                     uint32_t seed, std::ostream& report, WindowSink& window,
                                     GenerationResults& results) {
    // Seeded once for the whole run, so each draw depends on how many came before it.
    RuntimeRandom random(seed);
    results = GenerationResults();
    std::set<std::string> reportedTitles;
    std::set<std::string> reportedKeys;
    size_t processed = 0;
    const size_t flights = records.flightPlans.size();
    std::string lastProgress;
    LiteralCoverage coverage(records);

    for (const FlightPlan& plan : records.flightPlans) {
        ++processed;
        const auto old = records.trafficAircraft.find(plan.aircraftKey);
        if (old == records.trafficAircraft.end()) {
            coverage.Dropped();
            // The insert succeeds the first time a key is seen, so further flights of the same
            // missing aircraft are dropped without another line.
            if (reportedKeys.insert(plan.aircraftKey).second) {
                report << "Unable to find aircraft '" << plan.aircraftKey
                       << "' in Aircraft.txt, therefore all flights it performed will not be "
                          "included into the new AI traffic\r\n";
            }
            if (!report) {
                results = GenerationResults();
                return false;
            }
            // Skips the progress step at the end of the loop; the plan still counts in processed
            // and shows in the next percentage.
            continue;
        }
        const std::string& oldTitle = old->second.title;
        const std::string category = FindTrafficCategory(records.categories, oldTitle);
        if (category.empty()) {
            coverage.Dropped();
            // Remembered by title, not by key: two old aircraft with the same title share one line
            // and one message box.
            if (!reportedTitles.count(oldTitle)) {
                const std::string text = "Unable to determine what category '" + oldTitle +
                                         "' belongs to, therefore all flights it performed will "
                                         "not be included into the new AI traffic";
                report << text << "\r\n";
                reportedTitles.insert(oldTitle);
                window.ShowMessage(text + "\n", kProductName, MessageIcon::Warning);
            }
            if (!report) {
                results = GenerationResults();
                return false;
            }
            continue;
        }

        const std::vector<const AircraftModel*> candidates =
            FindCandidateModels(records.aircraftModels, category);
        const int modelCount = static_cast<int>(candidates.size());
        // The search goes on regardless and runs through its remaining lines to the "Could not
        // find" one, since no pass can find a candidate.
        if (modelCount == 0) {
            report << "zero matching aircraft\r\n";
        }

        std::set<std::string> visitedAirports;
        std::set<std::string> visitedCountries;
        std::set<std::string> allowedAirlines;
        std::vector<std::string> candidateTitles;
        std::vector<std::string> candidateAirlines;
        bool gaAllowed = false;
        bool globalLineWritten = false;
        // At most three passes: the visited countries' airlines, then GLOBAL's as well, then
        // variations without an airline too. A pass ends the loop by choosing or giving up, or
        // else moves one step on, so the candidate lists are empty whenever a pass begins.
        for (;;) {
            for (const FlightLeg& leg : plan.legs) {
                visitedAirports.insert(leg.airport);
            }
            // Runs on each pass, so countries that GLOBAL replaced in the first pass come back in
            // the next and show in the report text.
            for (const std::string& airport : visitedAirports) {
                AirportEntry entry;
                records.airportDirectory.LookupAirport(airport, entry);
                visitedCountries.insert(entry.country);
            }
            // Goes round twice at most: if GLOBAL lists no airline either, globalLineWritten ends
            // it with the set still empty.
            while (allowedAirlines.empty()) {
                for (const std::string& country : visitedCountries) {
                    if (const auto* airlines =
                            records.airportDirectory.FindCountryAirlines(country)) {
                        allowedAirlines.insert(airlines->begin(), airlines->end());
                    }
                }
                if (!allowedAirlines.empty() || globalLineWritten) {
                    break;
                }
                report << ";not found airlines for next flight, will use GLOBAL:   \r\n";
                globalLineWritten = true;
                // Replaces the countries instead of adding to them, so a flight served in this
                // pass is reported with GLOBAL alone.
                visitedCountries = {kGlobal};
            }
            for (const AircraftModel* model : candidates) {
                for (const auto& [key, variation] : model->variations) {
                    // An empty airline name also passes before the GA step if one of the countries
                    // lists the empty name.
                    if (variation.useForAi && (allowedAirlines.count(variation.atcAirline) ||
                                               (gaAllowed && variation.atcAirline.empty()))) {
                        candidateTitles.push_back(variation.title);
                        candidateAirlines.push_back(variation.atcAirline);
                    }
                }
            }
            if (!candidateTitles.empty()) {
                size_t index = 0;
                if (method == DistributionMethod::Evenly) {
                    int best = 1000000;
                    for (size_t i = 0; i < candidateTitles.size(); ++i) {
                        const auto counted = results.flightCounts.find(candidateTitles[i]);
                        const int count =
                            counted == results.flightCounts.end() ? 0 : counted->second;
                        // With <= the last of equal counts wins: counts 2, 1, 1 give index 2.
                        if (count <= best) {
                            best = count;
                            index = i;
                        }
                    }
                } else {
                    int r = 0;
                    // The highest draw would make x reach 1 and the index equal to the number of
                    // candidates, one past the end, so it is drawn again.
                    do {
                        r = random.Next();
                    } while (r == RuntimeRandom::kMax);
                    const double x = r * (1.0 / RuntimeRandom::kMax);
                    // Cut down to a whole index: draw 18467 with 10 candidates gives 5.63, so
                    // index 5.
                    index = static_cast<size_t>(static_cast<double>(candidateTitles.size()) * x);
                }
                const std::string chosen = candidateTitles[index];
                // Added just for flights that got an aircraft, which keeps planOutcomes in step
                // with newPlanLines.
                results.planOutcomes.push_back(
                    coverage.Searched(category, plan, true, gaAllowed, candidateAirlines[index]));
                ++results.flightCounts[chosen];
                report << "For flight \"" << FlightText(visitedAirports, visitedCountries, ")")
                       << "\" for old aircraft " << oldTitle << " was chosen " << chosen
                       << " (MG# was " << modelCount << ")\r\n";

                std::string key;
                // A title has one entry however many flights use it, so look for it before making
                // a new one.
                for (const auto& [existingKey, entry] : results.newAircraft) {
                    if (entry.title == chosen) {
                        key = existingKey;
                        break;
                    }
                }
                if (key.empty()) {
                    // Entries are not removed during a run, so the size plus one is a free number.
                    // The second field comes from the old aircraft of the first flight given this
                    // title.
                    key = "AC#" + std::to_string(results.newAircraft.size() + 1);
                    results.newAircraft[key] = NewAircraft{old->second.secondField, chosen};
                }
                // Swaps the key before the first comma and keeps the rest as it was. A line
                // without a comma becomes the new key and a comma.
                const size_t comma = plan.line.find(',');
                results.newPlanLines.push_back(
                    key + "," + (comma == std::string::npos ? "" : plan.line.substr(comma + 1)));
                break;
            }
            if (!visitedCountries.count(kGlobal)) {
                visitedCountries.insert(kGlobal);
                // Emptied so that the next pass gathers the airlines again, now with GLOBAL's
                // among them.
                allowedAirlines.clear();
                continue;
            }
            if (!gaAllowed) {
                report << "GA plane will be used\r\n";
                gaAllowed = true;
                continue;
            }
            report << ";cannot find appropriate airplane\r\n";
            report << "Could not find a match for flight "
                   << FlightText(visitedAirports, visitedCountries, ")[") << " for aircraft "
                   << oldTitle << " (MG# was " << modelCount << ")\r\n";
            // The outcome is counted but not stored, since this flight has no new plan line.
            coverage.Searched(category, plan, false, gaAllowed, "");
            break;
        }

        const int percent =
            static_cast<int>(static_cast<double>(processed) / static_cast<double>(flights) * 100);
        const std::string progress = std::to_string(percent) + "% processed";
        // The report is flushed before the window hears of the progress, and both happen just when
        // the whole percentage changes.
        if (progress != lastProgress) {
            lastProgress = progress;
            report.flush();
            window.Progress({progress, processed, static_cast<std::size_t>(flights)});
        }
        if (!report) {
            results = GenerationResults();
            return false;
        }
    }
    // A write error may show up only when the buffered text goes out, so the stream is tested once
    // more after this.
    report.flush();
    if (!report) {
        results = GenerationResults();
        return false;
    }
    results.coverage = coverage.Summary();
    return true;
}

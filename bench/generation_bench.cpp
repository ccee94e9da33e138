// The generation at the size of real traffic: 100,000 plans of 1 to 6 legs
// over 20,000 airports, 5,000 installed variations in 400 models of 30
// categories, 150 countries and 600 airlines.
//
//   BM_Generate           the program's replacement, counting the coverage
//   BM_GenerateUncounted  the same without the counting
//   BM_GenerateLiteral    the plain step-by-step procedure it is held to
//   BM_GenerateFloor    reading the same plans (key, legs, line) and writing
//                       the same bytes (new plan lines, report lines)
//                       without deciding anything
//
// --size=smoke (or VELMORA_BENCH_PLANS=N) makes a smoke run of seconds. BM_Generate
// also reports the memory a run adds to the imported records (live heap at its peak,
// results included) against the size of FlightPlans.txt.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_size.h"
#include "generation/replacement.h"
#include "simulator/staged_stream.h"
#include "tests/generation/literal_generation.h"
#include "tests/support/silent_window_sink.h"
#include "tests/support/uncounted_replacement.h"

namespace {

// Live heap bytes, counted only while `counting` is set.
struct HeapCount {
    bool counting = false;
    long long live = 0;
    long long peak = 0;
};
HeapCount heap;

}  // namespace

void* operator new(std::size_t size) {
    void* memory = std::malloc(size == 0 ? 1 : size);
    if (memory == nullptr) {
        throw std::bad_alloc();
    }
    if (heap.counting) {
        heap.live += static_cast<long long>(malloc_usable_size(memory));
        heap.peak = std::max(heap.peak, heap.live);
    }
    return memory;
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
// std::stable_sort takes its buffer through these; they must meet the same
// delete as the others.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return operator new(size, std::nothrow);
}
// GCC takes the free() below for a mismatch once operator new is inlined
// into it; both sides are this file's own.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* memory) noexcept {
    if (memory != nullptr && heap.counting) {
        heap.live -= static_cast<long long>(malloc_usable_size(memory));
    }
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    operator delete(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    operator delete(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    operator delete(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
    operator delete(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
    operator delete(memory);
}
#pragma GCC diagnostic pop

namespace {

constexpr int kAirports = 20000, kCountries = 150, kAirlines = 600;
constexpr int kCategories = 30, kModels = 400, kVariations = 5000, kTrafficAircraft = 1000;

size_t PlanCount() {
    const char* text = std::getenv("VELMORA_BENCH_PLANS");
    const long plans = text == nullptr ? 0 : std::atol(text);
    return plans > 0 ? static_cast<size_t>(plans) : static_cast<size_t>(Scaled(100000, 1000));
}

std::string Numbered(const char* name, int number) {
    return name + std::to_string(number);
}

// Four letters, spread over the alphabet.
std::string Icao(int airport) {
    int code = static_cast<int>((airport * 7919LL) % (26 * 26 * 26 * 26));
    std::string icao(4, 'A');
    for (int i = 3; i >= 0; --i, code /= 26) {
        icao[static_cast<size_t>(i)] = static_cast<char>('A' + code % 26);
    }
    return icao;
}

// One installation's records, made once for all three cases.
struct BenchInput {
    ImportedRecords records;
    size_t flightPlansBytes = 0;
};

const BenchInput& Input() {
    static BenchInput* input = [] {
        auto* made = new BenchInput;
        ImportedRecords& db = made->records;
        std::mt19937 random(2002);
        auto number = [&random](int low, int high) {
            return std::uniform_int_distribution<int>(low, high)(random);
        };

        std::vector<std::string> airports;
        for (int a = 0; a < kAirports; ++a) {
            airports.push_back(Icao(a));
            const int country = number(1, kCountries);
            db.airportDirectory.AddAirport(Numbered("Region ", country % 8),
                                           Numbered("Country ", country), "State", "City",
                                           "Airport " + airports.back(), airports.back());
        }
        // Every country has four airlines, some share one, ten countries have
        // none (so their flights fall back to GLOBAL), and GLOBAL has twenty.
        for (int country = 11; country <= kCountries; ++country) {
            std::set<std::string>& airlines =
                db.airportDirectory.nationalities()[Numbered("Country ", country)];
            for (int k = 0; k < 4; ++k) {
                airlines.insert(Numbered("Airline ", (country * 4 + k) % kAirlines));
            }
            airlines.insert(Numbered("Airline ", number(0, kAirlines - 1)));
        }
        for (int k = 0; k < 20; ++k) {
            db.airportDirectory.nationalities()["GLOBAL"].insert(
                Numbered("Airline ", number(0, kAirlines - 1)));
        }

        for (int c = 0; c < kCategories; ++c) {
            AircraftCategory& category = db.categories[Numbered("Category ", c)];
            category.name = Numbered("Category ", c);
            category.trafficPatterns.insert(Numbered("Type", c) + " ");
        }
        for (int m = 0; m < kModels; ++m) {
            AircraftModel model;
            model.category = Numbered("Category ", m % kCategories);
            const int variations = kVariations / kModels + (m < kVariations % kModels ? 1 : 0);
            for (int v = 0; v < variations; ++v) {
                AircraftEntry entry;
                entry.title = Numbered("Model ", m) + Numbered(" Livery ", v);
                entry.atcAirline =
                    number(0, 9) == 0 ? "" : Numbered("Airline ", number(0, kAirlines - 1));
                entry.useForAi = number(0, 19) != 0;
                model.variations[entry.title] = entry;
            }
            db.aircraftModels.push_back(model);
        }
        for (int k = 1; k <= kTrafficAircraft; ++k) {
            const std::string key = Numbered("AC#", k);
            // One in fifty old titles has no category.
            const std::string type =
                k % 50 == 0 ? "Glider " : Numbered("Type", k % kCategories) + " ";
            db.trafficAircraft[key] =
                TrafficAircraft{key, std::to_string(200 + k % 300), type + Numbered("Traffic ", k)};
        }

        for (size_t p = 0; p < PlanCount(); ++p) {
            FlightPlan plan;
            plan.aircraftKey = Numbered("AC#", number(1, kTrafficAircraft + 1));
            plan.line = plan.aircraftKey + ",N" + std::to_string(10000 + p) + "A,100%,WEEK,IFR";
            for (int l = number(1, 6); l > 0; --l) {
                const std::string airport =
                    number(0, 99) == 0 ? "ZZ" + std::to_string(number(0, 99))
                                       : airports[static_cast<size_t>(number(0, kAirports - 1))];
                plan.line += ",0/0" + std::to_string(l) + ":15,@0/0" + std::to_string(l) +
                             ":40,350,F," + std::to_string(100 + l) + "," + airport;
                plan.legs.push_back(FlightLeg{airport});
            }
            made->flightPlansBytes += plan.line.size() + 2;
            db.flightPlans.push_back(std::move(plan));
        }
        return made;
    }();
    return *input;
}

// report.txt as the generation writes it: streamed beside its place in the
// temporary folder, and put in place (flushed to the disk, renamed) when the
// next run begins, so that the iterations pay for that too.
class ReportFile {
  public:
    ReportFile()
        : path_((std::filesystem::temp_directory_path() /
                 ("velmora-bench-report-" + std::to_string(getpid()) + ".txt"))
                    .string()) {}
    ~ReportFile() {
        Commit();
        std::remove(path_.c_str());
    }

    std::ostream& Open() {
        Commit();
        stream_ = std::make_unique<StagedFileStream>(path_);
        std::string error;
        stream_->Open(error);
        return *stream_;
    }

  private:
    void Commit() {
        if (stream_) {
            std::string error;
            stream_->Commit(error);
            stream_.reset();
        }
    }

    std::string path_;
    std::unique_ptr<StagedFileStream> stream_;
};

struct Run {
    GenerationResults results;
    std::string report;
};

Run RunOnce(decltype(&ReplaceTrafficAircraft) replace) {
    Run run;
    std::ostringstream report;
    SilentWindowSink window;
    replace(Input().records, DistributionMethod::Evenly, 1, report, window, run.results);
    run.report = report.str();
    return run;
}

const Run& ProgramRun() {
    static const Run run = RunOnce(&ReplaceTrafficAircraft);
    return run;
}

// One generation by `replace` per iteration, its report written to a file.
void GenerateEveryIteration(benchmark::State& state, decltype(&ReplaceTrafficAircraft) replace) {
    const BenchInput& input = Input();
    ReportFile file;
    SilentWindowSink window;
    for (auto _ : state) {
        GenerationResults results;
        replace(input.records, DistributionMethod::Evenly, 1, file.Open(), window, results);
        benchmark::DoNotOptimize(results.newPlanLines.data());
    }
}

void BM_Generate(benchmark::State& state) {
    const BenchInput& input = Input();
    GenerateEveryIteration(state, &ReplaceTrafficAircraft);
    ReportFile file;
    SilentWindowSink window;

    heap = HeapCount{true, 0, 0};
    {
        GenerationResults results;
        ReplaceTrafficAircraft(input.records, DistributionMethod::Evenly, 1, file.Open(), window,
                               results);
        heap.counting = false;
    }
    heap.counting = false;
    state.counters["plans"] = static_cast<double>(input.records.flightPlans.size());
    state.counters["FlightPlans.txt MB"] = static_cast<double>(input.flightPlansBytes) / 1e6;
    state.counters["added MB"] = static_cast<double>(heap.peak) / 1e6;
    state.counters["added / file"] =
        static_cast<double>(heap.peak) / static_cast<double>(input.flightPlansBytes);
}
BENCHMARK(BM_Generate)->Unit(benchmark::kMillisecond);

void BM_GenerateUncounted(benchmark::State& state) {
    GenerateEveryIteration(state, &ReplaceTrafficAircraftUncounted);
    const Run uncounted = RunOnce(&ReplaceTrafficAircraftUncounted);
    if (uncounted.report != ProgramRun().report ||
        uncounted.results.newPlanLines != ProgramRun().results.newPlanLines) {
        state.SkipWithError("the counting changed the generation");
    }
    const CoverageSummary& coverage = ProgramRun().results.coverage;
    state.counters["not national"] =
        static_cast<double>(coverage.totals.Searched() - coverage.totals.national);
}
BENCHMARK(BM_GenerateUncounted)->Unit(benchmark::kMillisecond);

void BM_GenerateLiteral(benchmark::State& state) {
    GenerateEveryIteration(state, &ReplaceTrafficAircraftLiterally);
    const Run literal = RunOnce(&ReplaceTrafficAircraftLiterally);
    if (literal.report != ProgramRun().report ||
        literal.results.newPlanLines != ProgramRun().results.newPlanLines ||
        literal.results.flightCounts != ProgramRun().results.flightCounts) {
        state.SkipWithError("the program's generation differs from the literal one");
    }
}
BENCHMARK(BM_GenerateLiteral)->Unit(benchmark::kMillisecond);

void BM_GenerateFloor(benchmark::State& state) {
    const BenchInput& input = Input();
    const Run& program = ProgramRun();
    // What the generation decided, looked up beforehand: the new key of each
    // kept plan, and the report's lines, handed out plan by plan.
    std::vector<std::string> keys(input.records.flightPlans.size());
    size_t kept = 0;
    for (size_t p = 0; p < keys.size() && kept < program.results.newPlanLines.size(); ++p) {
        const std::string& line = input.records.flightPlans[p].line;
        const std::string& made = program.results.newPlanLines[kept];
        const std::string_view rest = std::string_view(line).substr(line.find(',') + 1);
        const size_t comma = made.find(',');
        if (std::string_view(made).substr(comma + 1) == rest) {
            keys[p] = made.substr(0, comma);
            ++kept;
        }
    }
    std::vector<std::string_view> reportLines;
    for (size_t start = 0, end; (end = program.report.find("\r\n", start)) != std::string::npos;
         start = end + 2) {
        reportLines.push_back(std::string_view(program.report).substr(start, end + 2 - start));
    }

    ReportFile file;
    for (auto _ : state) {
        std::ostream& report = file.Open();
        GenerationResults results;
        results.newPlanLines.reserve(keys.size());
        std::string buffer;
        buffer.reserve(1 << 17);
        size_t written = 0;
        size_t read = 0;
        for (size_t p = 0; p < keys.size(); ++p) {
            // The generation reads the whole record: its key, the airport
            // of every leg and the line.
            const FlightPlan& plan = input.records.flightPlans[p];
            read += plan.aircraftKey.size();
            for (const FlightLeg& leg : plan.legs) {
                read += leg.airport.size() + static_cast<unsigned char>(leg.airport[0]);
            }
            const std::string& line = plan.line;
            const std::string_view rest = std::string_view(line).substr(line.find(',') + 1);
            if (!keys[p].empty()) {
                std::string made;
                made.reserve(keys[p].size() + 1 + rest.size());
                made.append(keys[p]).append(1, ',').append(rest);
                results.newPlanLines.push_back(std::move(made));
            }
            for (const size_t share = (p + 1) * reportLines.size() / keys.size(); written < share;
                 ++written) {
                buffer.append(reportLines[written]);
            }
            if (buffer.size() >= (1 << 16)) {
                report.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
                buffer.clear();
            }
        }
        report.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        report.flush();
        benchmark::DoNotOptimize(results.newPlanLines.data());
        benchmark::DoNotOptimize(read);
    }
    if (kept != program.results.newPlanLines.size()) {
        state.SkipWithError("the plans kept by the generation were not found");
    }
}
BENCHMARK(BM_GenerateFloor)->Unit(benchmark::kMillisecond);

}  // namespace

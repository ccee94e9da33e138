// Runs every benchmark and then prints, for each case that has a floor (the
// same bytes read or written without interpreting them), one line
//   RATIO <case>=<time of case / time of its floor>
// so that a figure says how far a reader is from what the disk and the
// standard library allow, whatever machine it ran on.
//
// --size=smoke shrinks every generated input so a run takes seconds.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_size.h"

namespace {

// A console reporter that also keeps the time of every run, by name.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    // Colours only on a terminal, so that a saved run reads as plain lines.
    RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
                times_[run.benchmark_name()] =
                    run.real_accumulated_time / static_cast<double>(run.iterations);
            }
        }
    }

    const std::map<std::string, double>& times() const { return times_; }

  private:
    std::map<std::string, double> times_;
};

// "BM_ReadFlightPlans" -> "read_flight_plans".
std::string RatioName(const std::string& benchmark) {
    std::string name;
    const std::string base = benchmark.rfind("BM_", 0) == 0 ? benchmark.substr(3) : benchmark;
    for (char c : base) {
        if (c >= 'A' && c <= 'Z') {
            if (!name.empty()) {
                name += '_';
            }
            name += static_cast<char>(c - 'A' + 'a');
        } else {
            name += c;
        }
    }
    return name;
}

void PrintRatio(const std::string& name, double numerator, double denominator) {
    if (denominator > 0) {
        std::printf("RATIO %s=%.2f\n", name.c_str(), numerator / denominator);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> arguments;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--size=smoke") == 0) {
            SetBenchSize(BenchSize::Smoke);
        } else if (std::strcmp(argv[i], "--size=full") == 0) {
            SetBenchSize(BenchSize::Full);
        } else {
            arguments.push_back(argv[i]);
        }
    }
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) {
        return 2;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto& times = reporter.times();
    for (const auto& [name, time] : times) {
        const auto floor = times.find(name + "Floor");
        if (floor != times.end()) {
            PrintRatio(RatioName(name), time, floor->second);
        }
    }
    // How much the index and the interned texts of the generation save over
    // the procedure that searches the catalogue for every flight.
    const auto literal = times.find("BM_GenerateLiteral");
    const auto program = times.find("BM_Generate");
    if (literal != times.end() && program != times.end()) {
        PrintRatio("generate_literal", literal->second, program->second);
    }
    // What counting the coverage adds to the generation.
    const auto uncounted = times.find("BM_GenerateUncounted");
    if (uncounted != times.end() && program != times.end()) {
        PrintRatio("generate_counting", program->second, uncounted->second);
    }
    return 0;
}

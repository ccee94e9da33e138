// The traffic text files at the size of a large traffic set: 100,000 plans
// of up to six legs each.

#include <benchmark/benchmark.h>

#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_size.h"
#include "core/text.h"
#include "traffic/traffic_files.h"

namespace {

// The text depends on nothing but the plan count, so the benchmarks and their floors work on equal
// input. A plan is five fields followed by six for each leg, and p % 5 gives two to six legs. Plan
// 1 starts AC#2,N1001A and has three legs, which end in K7, K20 and K33.
std::string MakePlanText() {
    const int kPlans = Scaled(100000, 1000);
    std::ostringstream text;
    for (int p = 0; p < kPlans; ++p) {
        text << "AC#" << (p % 400 + 1) << ",N" << (1000 + p) << "A,100%,WEEK,IFR";
        const int legs = 2 + p % 5;
        for (int l = 0; l < legs; ++l) {
            text << ",0/0" << (6 + l) << ":15,@0/0" << (7 + l) << ":40," << (250 + 10 * l) << ",F,"
                 << (100 + l) << ",K" << ((p * 7 + l * 13) % 4000);
        }
        text << "\r\n";
    }
    return text.str();
}

void BM_ReadFlightPlans(benchmark::State& state) {
    const std::string text = MakePlanText();
    for (auto _ : state) {
        // A stream that was read stays at its end, so each pass needs a new one; the new vector
        // keeps out the plans of earlier passes.
        std::vector<FlightPlan> plans;
        std::istringstream in(text);
        benchmark::DoNotOptimize(ReadFlightPlansFile(in, plans));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadFlightPlans)->Unit(benchmark::kMillisecond);

// The same lines, read and looked at by nothing.
void BM_ReadFlightPlansFloor(benchmark::State& state) {
    const std::string text = MakePlanText();
    for (auto _ : state) {
        std::istringstream in(text);
        // The sum gives the loop a result that depends on the lines read, which DoNotOptimize then
        // keeps alive.
        size_t bytes = 0;
        std::string line;
        LineReader lines(in);
        while (lines.Next(line)) {
            bytes += line.size();
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadFlightPlansFloor)->Unit(benchmark::kMillisecond);

void BM_WritePlanLines(benchmark::State& state) {
    std::vector<std::string> lines;
    std::istringstream in(MakePlanText());
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    // The lines are split before this loop, which keeps that work out of the time. A new stream
    // for each pass stops the output from growing.
    for (auto _ : state) {
        std::ostringstream out;
        WritePlanLines(out, lines);
        benchmark::DoNotOptimize(out.tellp());
    }
}
BENCHMARK(BM_WritePlanLines)->Unit(benchmark::kMillisecond);

// The same bytes with their line ends, written in one piece.
void BM_WritePlanLinesFloor(benchmark::State& state) {
    std::string bytes;
    std::istringstream in(MakePlanText());
    std::string line;
    LineReader lines(in);
    while (lines.Next(line)) {
        bytes += line + "\r\n";
    }
    // The block is joined by now, so a pass costs one stream and one copy.
    for (auto _ : state) {
        std::ostringstream out;
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        benchmark::DoNotOptimize(out.tellp());
    }
}
BENCHMARK(BM_WritePlanLinesFloor)->Unit(benchmark::kMillisecond);

}  // namespace

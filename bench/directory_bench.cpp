// The airport directory at the size of a full installation: the scenery text
// of every AFD file read into the directory, and the cache written and loaded
// back, which is what a user waits for in the scenery window.

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "airports/airport_directory.h"
#include "airports/directory_cache.h"
#include "airports/scenery_text.h"
#include "bench/bench_size.h"
#include "core/text.h"
#include "simulator/file_io.h"
#include "tests/support/silent_window_sink.h"

namespace {

// Regions of countries of states of cities, with 30,000 airports: the order
// of magnitude of the simulator's own directory.
constexpr int kCountries = 25, kStates = 6, kCities = 5, kAirports = 4;

std::string MakeSceneryText() {
    const int kRegions = Scaled(10, 1);
    std::ostringstream text;
    int number = 0;
    for (int a = 0; a < kRegions * kCountries * kStates * kCities * kAirports; ++a) {
        text << "Container( APT " << a << " )\r\n  Position( 0 0 0 )\r\n  ICAO_ID( \"K" << a
             << "\" )\r\nEndC\r\n";
    }
    text << "NameList( \r\n";
    for (int r = 0; r < kRegions; ++r) {
        text << "NameEntry( REGION " << r << " \"Region " << r << "\" )\r\n";
        for (int c = 0; c < kCountries; ++c) {
            text << "NameEntry( COUNTRY " << c << " \"Country " << r << "-" << c << "\" )\r\n";
            for (int s = 0; s < kStates; ++s) {
                text << "NameEntry( STATE " << s << " \"State " << s << "\" )\r\n";
                for (int t = 0; t < kCities; ++t) {
                    text << "NameEntry( CITY " << t << " \"City " << t << "\" )\r\n";
                    for (int p = 0; p < kAirports; ++p, ++number) {
                        text << "NameEntry( AIRPORT " << number << " \"Airport " << number
                             << " International\" )\r\n";
                    }
                }
            }
        }
    }
    text << "EndNL\r\n";
    return text.str();
}

std::string CacheFileName() {
    return (std::filesystem::temp_directory_path() /
            ("velmora-bench-" + std::to_string(getpid()) + ".txt"))
        .string();
}

void BM_ReadSceneryText(benchmark::State& state) {
    const std::string text = MakeSceneryText();
    for (auto _ : state) {
        AirportDirectory directory;
        std::istringstream in(text);
        ReadSceneryText(in, directory);
        benchmark::DoNotOptimize(directory.CountDirectory());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadSceneryText)->Unit(benchmark::kMillisecond);

// Every line of the same text, read and looked at by nothing.
size_t ReadLines(std::istream& in) {
    size_t bytes = 0;
    std::string line;
    LineReader lines(in);
    while (lines.Next(line)) {
        bytes += line.size();
    }
    return bytes;
}

void BM_ReadSceneryTextFloor(benchmark::State& state) {
    const std::string text = MakeSceneryText();
    for (auto _ : state) {
        std::istringstream in(text);
        benchmark::DoNotOptimize(ReadLines(in));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadSceneryTextFloor)->Unit(benchmark::kMillisecond);

void BM_SaveCache(benchmark::State& state) {
    AirportDirectory directory;
    std::istringstream in(MakeSceneryText());
    ReadSceneryText(in, directory);
    const std::string file = CacheFileName();
    for (auto _ : state) {
        benchmark::DoNotOptimize(SaveCache(directory, file));
    }
    std::filesystem::remove(file);
}
BENCHMARK(BM_SaveCache)->Unit(benchmark::kMillisecond);

// The bytes of the same cache, written whole the way every file of the
// program is replaced.
void BM_SaveCacheFloor(benchmark::State& state) {
    AirportDirectory directory;
    std::istringstream in(MakeSceneryText());
    ReadSceneryText(in, directory);
    const std::string file = CacheFileName();
    SaveCache(directory, file);
    std::string bytes, error;
    ReadWholeFile(file, bytes, error);
    for (auto _ : state) {
        benchmark::DoNotOptimize(WriteFileAtomically(file, bytes, error));
    }
    std::filesystem::remove(file);
}
BENCHMARK(BM_SaveCacheFloor)->Unit(benchmark::kMillisecond);

void BM_LoadCache(benchmark::State& state) {
    AirportDirectory source;
    std::istringstream in(MakeSceneryText());
    ReadSceneryText(in, source);
    const std::string file = CacheFileName();
    SaveCache(source, file);
    SilentWindowSink window;
    for (auto _ : state) {
        AirportDirectory directory;
        benchmark::DoNotOptimize(LoadCache(directory, file, window));
    }
    std::filesystem::remove(file);
}
BENCHMARK(BM_LoadCache)->Unit(benchmark::kMillisecond);

// The lines of the same cache file, read and looked at by nothing.
void BM_LoadCacheFloor(benchmark::State& state) {
    AirportDirectory source;
    std::istringstream in(MakeSceneryText());
    ReadSceneryText(in, source);
    const std::string file = CacheFileName();
    SaveCache(source, file);
    for (auto _ : state) {
        std::ifstream cache(file, std::ios::binary);
        benchmark::DoNotOptimize(ReadLines(cache));
    }
    std::filesystem::remove(file);
}
BENCHMARK(BM_LoadCacheFloor)->Unit(benchmark::kMillisecond);

}  // namespace

// The aircraft scan at the size of a large collection: 3,000 aircraft
// folders, each with an aircraft.cfg of a few liveries, read through the
// prefix as the import reads them.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "aircraft/aircraft_import.h"
#include "bench/bench_size.h"
#include "core/text.h"

namespace fs = std::filesystem;

namespace {

std::string AircraftConfig(int model) {
    std::string text = "[General]\r\natc_type=Boeing\r\natc_model=B7" + std::to_string(model % 90) +
                       "\r\n\r\n// liveries\r\n";
    for (int livery = 0; livery < 6; ++livery) {
        text += "[fltsim." + std::to_string(livery) + "]\r\ntitle=Model " + std::to_string(model) +
                " livery " + std::to_string(livery) +
                "\r\nsim=b737\r\nmodel=\r\npanel=\r\nsound=\r\ntexture=" + std::to_string(livery) +
                "\r\natc_id=N" + std::to_string(model * 10 + livery) + "\r\natc_airline=AIRLINE" +
                std::to_string((model + livery) % 600) +
                "\r\nui_manufacturer=Boeing\r\nui_type=737-" + std::to_string(model % 9) +
                "00\r\nui_variation=Livery " + std::to_string(livery) +
                "\r\ndescription=A livery of the benchmark's own\r\n\r\n";
    }
    return text;
}

// A prefix with the aircraft folders, made once for the whole run and
// removed at its end.
struct AircraftCollection {
    AircraftCollection() {
        prefix = fs::temp_directory_path() / ("velmora-bench-aircraft-" + std::to_string(getpid()));
        const fs::path aircraft = prefix / "drive_c" / "FS2002" / "Aircraft";
        fs::create_directories(prefix / "dosdevices");
        fs::create_directory_symlink("../drive_c", prefix / "dosdevices" / "c:");
        const int folders = Scaled(3000, 30);
        for (int model = 0; model < folders; ++model) {
            const std::string name = "Model " + std::to_string(model);
            fs::create_directories(aircraft / name);
            std::ofstream(aircraft / name / "aircraft.cfg", std::ios::binary)
                << AircraftConfig(model);
            windowsFolders.push_back("C:\\FS2002\\AIRCRAFT\\" + name);
            hostFiles.push_back(aircraft / name / "aircraft.cfg");
        }
        setenv("WINEPREFIX", prefix.c_str(), 1);
    }
    ~AircraftCollection() {
        std::error_code ignored;
        fs::remove_all(prefix, ignored);
    }

    fs::path prefix;
    std::vector<std::string> windowsFolders;
    std::vector<fs::path> hostFiles;
};

AircraftCollection& Collection() {
    static AircraftCollection collection;
    return collection;
}

void BM_ScanAircraft(benchmark::State& state) {
    const AircraftCollection& collection = Collection();
    for (auto _ : state) {
        size_t variations = 0;
        // As the import does: the aircraft folder resolved once, then every
        // folder's aircraft.cfg found and read below it.
        for (size_t i = 0; i < collection.windowsFolders.size(); ++i) {
            std::optional<AircraftModel> model;
            std::string error;
            if (ReadAircraftConfigIn(collection.hostFiles[i].parent_path(),
                                     collection.windowsFolders[i], model, error) &&
                model) {
                variations += model->variations.size();
            }
        }
        benchmark::DoNotOptimize(variations);
    }
}
BENCHMARK(BM_ScanAircraft)->Unit(benchmark::kMillisecond);

// The same files opened by their host paths and read line by line.
void BM_ScanAircraftFloor(benchmark::State& state) {
    const AircraftCollection& collection = Collection();
    for (auto _ : state) {
        size_t bytes = 0;
        std::string line;
        for (const fs::path& file : collection.hostFiles) {
            std::ifstream in(file, std::ios::binary);
            LineReader lines(in);
            while (lines.Next(line)) {
                bytes += line.size();
            }
        }
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_ScanAircraftFloor)->Unit(benchmark::kMillisecond);

}  // namespace

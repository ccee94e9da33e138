// make-sample-sim: builds a complete sample installation of the simulator in a
// Wine-style prefix, for trying the program out and for the tests:
//
//   make-sample-sim DIR [--plans N] [--resources DIR] [--data DIR]
//
//   DIR/prefix   the prefix: system.reg naming C:\FS2002, dosdevices/c:, and
//                drive_c/FS2002 with aircraft, airport directory and traffic
//   DIR/work     a working folder with the default air_class.cfg and air_nat.cfg
//
// The same input always gives the same bytes.

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "tools/formats/afd_file.h"
#include "tools/formats/traffic_compiler.h"
#include "tools/make_sample_sim/sample_aircraft.h"
#include "tools/make_sample_sim/sample_data.h"
#include "tools/make_sample_sim/sample_files.h"
#include "tools/make_sample_sim/sample_prefix.h"
#include "tools/make_sample_sim/sample_scenery.h"
#include "tools/make_sample_sim/sample_traffic.h"

namespace fs = std::filesystem;

namespace {

constexpr int kDefaultPlans = 23000;
constexpr int kMaxPlans = 1000000;

// Only `target` has no default, and ParseOptions insists on it. The two input folders default to
// places under a source folder that is fixed at compile time.
struct Options {
    fs::path target;
    int plans = kDefaultPlans;
    fs::path resources = fs::path(VELMORA_SAMPLE_SOURCE_DIR) / "resources";
    fs::path data = fs::path(VELMORA_SAMPLE_SOURCE_DIR) / "data";
};

// The stream is a parameter because the text goes to stdout when asked for with --help and to
// stderr after a wrong call.
void Usage(FILE* to) {
    std::fprintf(to,
                 "usage: make-sample-sim DIR [--plans N] [--resources DIR] [--data DIR]\n"
                 "  Builds a sample simulator installation: DIR/prefix (a Wine prefix with\n"
                 "  C:\\FS2002) and DIR/work (a working folder with the default rule files).\n"
                 "  --plans N       flight plans in the traffic file (default %d)\n"
                 "  --resources DIR where air_class.cfg and air_nat.cfg are read\n"
                 "                  (default %s/resources)\n"
                 "  --data DIR      where airports.csv and airlines.csv are read\n"
                 "                  (default %s/data)\n",
                 kDefaultPlans, VELMORA_SAMPLE_SOURCE_DIR, VELMORA_SAMPLE_SOURCE_DIR);
}

// False (after a message) when the arguments are not usable.
bool ParseOptions(int argc, char** argv, Options& options) {
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // Captures `i` by reference and moves it on, so the loop does not meet the value again as
        // an argument. The next argument is taken whatever it looks like, even with a leading '-';
        // null means that none was left.
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "make-sample-sim: %s needs a value\n", name);
                return nullptr;
            }
            return argv[++i];
        };
        if (argument == "--help" || argument == "-h") {
            Usage(stdout);
            std::exit(0);
        } else if (argument == "--plans") {
            const char* text = value("--plans");
            if (!text) {
                return false;
            }
            const char* end = text + std::strlen(text);
            // from_chars takes no leading blanks or plus sign and reports a number too large for
            // an int. It stops quietly at the first character that does not fit, so "12x" is
            // caught only by comparing `stop` with `end`; 0 and "-5" parse and fail the range
            // test.
            auto [stop, error] = std::from_chars(text, end, options.plans);
            if (error != std::errc() || stop != end || options.plans < 1 ||
                options.plans > kMaxPlans) {
                std::fprintf(stderr,
                             "make-sample-sim: --plans takes a number from 1 to %d, not \"%s\"\n",
                             kMaxPlans, text);
                return false;
            }
        } else if (argument == "--resources" || argument == "--data") {
            const char* text = value(argument.c_str());
            if (!text) {
                return false;
            }
            (argument == "--data" ? options.data : options.resources) = text;
        } else if (!argument.empty() && argument[0] == '-') {
            std::fprintf(stderr, "make-sample-sim: unknown option %s\n", argument.c_str());
            return false;
        } else {
            // Collected and counted after the loop, so the folder may stand before, between or
            // after the options.
            positional.push_back(argument);
        }
    }
    if (positional.size() != 1) {
        Usage(stderr);
        return false;
    }
    options.target = positional[0];
    return true;
}

// Filled by WriteSample and printed by PrintReport once the folders are in place. The map keeps
// the regions sorted, which gives the printed list a fixed order.
struct Report {
    AircraftFolderCounts aircraft;
    std::map<std::string, std::pair<std::string, size_t>> regions;  // region -> file, airports
    size_t airports = 0;
    SampleTraffic traffic;
};

// Everything below `root` (drive_c/FS2002) and the working folder.
Report WriteSample(const Options& options, const fs::path& prefix, const fs::path& work) {
    // All four inputs are read before WritePrefix creates anything, so an exception from one of
    // them ends the run before any part of the sample is written.
    const std::vector<SampleAirport> airports =
        LoadAirports(ReadFileBytes(options.data / "airports.csv"), "airports.csv");
    const std::vector<SampleAirline> airlines =
        LoadAirlines(ReadFileBytes(options.data / "airlines.csv"), "airlines.csv");
    const std::string classRules = ReadFileBytes(options.resources / "air_class.cfg");
    const std::string nationalities = ReadFileBytes(options.resources / "air_nat.cfg");

    Report report;
    const fs::path root = WritePrefix(prefix);
    report.aircraft = WriteAircraftFolder(root / "Aircraft", IndexAirlines(airlines));

    const fs::path afdFolder = root / "Scenedb" / "AFDFiles" / "scenery";
    for (const auto& [region, file] : BuildAfdFiles(airports)) {
        const std::string name = AfdFileName(region);
        WriteFileBytes(afdFolder / name, WriteAfdFile(file));
        report.regions[region] = {name, file.airports.size()};
        report.airports += file.airports.size();
    }

    report.traffic = MakeSampleTraffic(airports, options.plans);
    std::string bytes;
    std::vector<std::string> errors;
    // The plans are made as text and go through the full compiler, so its checks apply to the
    // sample too. It can return up to 101 messages, of which five are shown. The exception leaves
    // before TRAFFIC.BGL is written.
    if (!CompileTrafficText(report.traffic.text, bytes, errors)) {
        std::string message = "the traffic compiler refused the generated plans:";
        for (size_t i = 0; i < errors.size() && i < 5; ++i) {
            message += "\n  " + errors[i];
        }
        throw std::runtime_error(message);
    }
    WriteFileBytes(root / "Scenedb" / "Atc" / "Scenery" / "TRAFFIC.BGL", bytes);

    WriteFileBytes(work / "air_class.cfg", ToCrLf(classRules));
    WriteFileBytes(work / "air_nat.cfg", ToCrLf(nationalities));
    return report;
}

// Names the folders under `options.target`, not the staging folder, so it may run only after both
// have been moved there.
void PrintReport(const Options& options, const Report& report) {
    const AircraftFolderCounts& a = report.aircraft;
    std::printf("Sample simulator written to %s\n", options.target.string().c_str());
    std::printf("  prefix: %s (simulator at %s)\n", (options.target / "prefix").string().c_str(),
                kSampleRootWindows);
    std::printf("  work:   %s\n", (options.target / "work").string().c_str());
    std::printf("Aircraft: %d models, %d variations (%d distinct titles), %d airlines\n", a.models,
                a.variations, a.distinctTitles, a.airlines);
    std::printf("  %d folder without aircraft.cfg\n", a.foldersWithout);
    std::printf("Airports: %zu in %zu regions\n", report.airports, report.regions.size());
    for (const auto& [region, entry] : report.regions) {
        std::printf("  %s: %zu (%s)\n", region.c_str(), entry.second, entry.first.c_str());
    }
    std::printf("Traffic: %d plans, %d legs, %zu aircraft titles\n", report.traffic.plans,
                report.traffic.legs, report.traffic.titles.size());
    std::printf("Try it: cd %s && WINEPREFIX=%s velmora\n",
                (options.target / "work").string().c_str(),
                (options.target / "prefix").string().c_str());
}

}  // namespace

// Exit codes are 2 for unusable arguments, 1 for an existing sample or a failed build, and 0 for
// success. --help ends the program with 0 from inside ParseOptions.
int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        return 2;
    }
    std::error_code error;
    for (const char* part : {"prefix", "work"}) {
        // symlink_status does not follow links, so a link whose target is gone still counts as
        // existing. With the error code overload a path that cannot be examined does not throw
        // here and counts as absent.
        if (fs::exists(fs::symlink_status(options.target / part, error))) {
            std::fprintf(stderr,
                         "make-sample-sim: %s already exists; choose another folder or remove "
                         "the old sample first\n",
                         (options.target / part).string().c_str());
            return 1;
        }
    }

    // Built in a hidden folder beside its place and moved there at the end,
    // so a failed run leaves nothing that looks like a sample.
    fs::path staging;
    try {
        fs::create_directories(options.target);
        // mkdtemp replaces the X's in place, so it needs this writable copy. The folder lies
        // inside the target because rename cannot move a folder to another file system. `staging`
        // is set only after success, which tells the handler whether there is anything to remove.
        std::string pattern = (options.target / ".make-sample-sim-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            throw std::runtime_error("cannot create a folder in " + options.target.string() + ": " +
                                     std::strerror(errno));
        }
        staging = pattern;
        const Report report = WriteSample(options, staging / "prefix", staging / "work");
        fs::rename(staging / "prefix", options.target / "prefix");
        fs::rename(staging / "work", options.target / "work");
        // Unlike remove_all, remove fails on a folder that still has contents, so it has to come
        // after both moves.
        fs::remove(staging);
        PrintReport(options, report);
        return 0;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "make-sample-sim: %s\n", failure.what());
        if (!staging.empty()) {
            // The error code overload reports a failed cleanup in `error`, which is ignored here,
            // so that the message already printed remains the one the user sees. Only the staging
            // folder is removed; the target folder stays.
            fs::remove_all(staging, error);
        }
        return 1;
    }
}

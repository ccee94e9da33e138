#include "aircraft/aircraft_import.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <set>
#include <system_error>

#include "aircraft/aircraft_texts.h"
#include "aircraft/category_rules.h"
#include "aircraft/unticked_aircraft.h"
#include "core/text.h"
#include "simulator/file_io.h"
#include "simulator/host_path.h"
#include "simulator/interrupts.h"
#include "simulator/simulator_root.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kConfigName = "\\aircraft.cfg";

bool StartsWith(std::string_view text, std::string_view start) {
    return text.substr(0, start.size()) == start;
}

// The key table of an aircraft.cfg: the ATC identity goes to the model at
// once, everything else waits for the end of its section.
void AssignValue(const std::string& key, std::string value, PendingVariation& pending,
                 AircraftModel& model) {
    if (key == "ATC_TYPE") {
        model.atcType = std::move(value);
    } else if (key == "ATC_MODEL") {
        model.atcModel = std::move(value);
    } else if (key == "ATC_AIRLINE") {
        pending.airline = std::move(value);
    } else if (key == "ATC_ID") {
        pending.id = std::move(value);
    } else if (key == "TITLE") {
        pending.title = std::move(value);
    } else if (key == "UI_MANUFACTURER") {
        pending.manufacturer = std::move(value);
    } else if (key == "UI_TYPE") {
        pending.type = std::move(value);
    } else if (key == "UI_VARIATION") {
        pending.variation = std::move(value);
    }
}

// The names of the folders directly below `folder`, in byte order so that
// two scans of one installation give the same catalogue. A folder that
// cannot be listed is an error: read as empty, it would rewrite airlines.cfg
// with nothing. A name with a backslash has no Windows path: joined to the
// aircraft folder it would name another one.
std::vector<std::string> SubfolderNames(const fs::path& folder, std::error_code& error) {
    std::vector<std::string> names;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code kindError;
        std::string name = it->path().filename().string();
        if (it->is_directory(kindError) && name.find('\\') == std::string::npos) {
            names.push_back(std::move(name));
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Empty when the aircraft folder was found and listed into `names`, else why
// the import cannot go on. A folder that is not there is not an empty one:
// it is a simulator folder moved or renamed, and the catalogue read from it
// would rewrite airlines.cfg and the traffic with nothing.
std::string ListAircraftFolder(const std::string& aircraftFolder, fs::path& hostFolder,
                               std::vector<std::string>& names) {
    const HostFolderLookup lookup = LookUpHostFolder(aircraftFolder);
    if (!lookup.ambiguity.empty()) {
        return lookup.ambiguity;
    }
    hostFolder = lookup.path;
    std::error_code error = lookup.error;
    const fs::file_type type = lookup.type;
    if (type == fs::file_type::directory) {
        names = SubfolderNames(hostFolder, error);
    }
    if (type != fs::file_type::not_found && error) {
        return "The aircraft folder " + aircraftFolder + " cannot be listed (" + error.message() +
               ").";
    }
    if (type != fs::file_type::directory) {
        return "The aircraft folder " + aircraftFolder +
               (type == fs::file_type::not_found ? " is missing" : " is not a folder") +
               (hostFolder.empty() ? std::string() : " (" + hostFolder.string() + ")") +
               ": the simulator keeps its aircraft there. Put the folder back, or correct the "
               "simulator's folder in the registry.";
    }
    return std::string();
}

// The aircraft.cfg that Windows would open in `hostFolder`: none or one in
// `file`, or false with `error` when several names differ only in case.
bool FindConfigFile(const fs::path& hostFolder, const std::string& folder,
                    std::optional<fs::path>& file, std::string& error) {
    std::vector<fs::path> found = FindIgnoringCase(hostFolder, kConfigName + 1);
    std::error_code status;
    // A folder that cannot be listed may still hold the file.
    if (found.empty() && fs::exists(fs::symlink_status(hostFolder / (kConfigName + 1), status))) {
        found.push_back(hostFolder / (kConfigName + 1));
    }
    if (found.size() > 1) {
        error = CaseAmbiguityText(found, folder + kConfigName) + kImportHasFailed;
        return false;
    }
    file.reset();
    if (!found.empty()) {
        file = found.front();
    }
    return true;
}

}  // namespace

std::optional<KeyValue> SplitKeyValue(std::string_view line) {
    line = TrimAsciiWhitespace(line);
    if (line.size() < 2 || line.front() == ';') {
        return std::nullopt;
    }
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view value = line.substr(equals + 1);
    value = value.substr(0, value.find("//"));
    return KeyValue{std::string(TrimAsciiWhitespace(line.substr(0, equals))),
                    std::string(TrimAsciiWhitespace(value))};
}

void StoreVariation(PendingVariation& pending, const std::string& folder, AircraftModel& model) {
    if (pending.title.size() < 2) {
        return;
    }
    AircraftEntry entry;
    entry.title = pending.title;
    entry.atcAirline = pending.airline;
    entry.atcId = pending.id;
    entry.uiManufacturer = pending.manufacturer;
    entry.uiType = pending.type;
    entry.uiVariation = pending.variation;
    entry.location = folder + kConfigName;
    entry.useForAi = true;
    model.variations.emplace(pending.title, std::move(entry));
    pending.title.clear();
}

bool ReadAircraftConfig(std::istream& in, const std::string& folder, AircraftModel& model,
                        std::string& error) {
    model = AircraftModel();
    PendingVariation pending;
    bool inWantedSection = false;
    std::string raw;
    std::string upper;
    std::string key;
    LineReader lines(in);
    while (lines.Next(raw)) {
        const std::string_view line = TrimAsciiWhitespace(raw);
        AssignUpperAscii(line, upper);
        if (upper.size() < 2 || StartsWith(upper, ";") || StartsWith(upper, "//")) {
            continue;
        }
        if (upper.front() == '[') {
            StoreVariation(pending, folder, model);
            inWantedSection = false;
        } else if (inWantedSection) {
            if (std::optional<KeyValue> pair = SplitKeyValue(line)) {
                AssignUpperAscii(pair->key, key);
                AssignValue(key, std::move(pair->value), pending, model);
            }
            continue;
        }
        // Not only a header: any line read outside a wanted section that
        // names either word opens one from the next line on.
        if (upper.find("FLTSIM") != std::string::npos ||
            upper.find("GENERAL") != std::string::npos) {
            inWantedSection = true;
        }
    }
    if (!ReadToTheEnd(in, folder + kConfigName, error)) {
        error[0] = 'C';  // "cannot read ..."
        error += std::string(".") + kImportHasFailed;
        return false;
    }
    StoreVariation(pending, folder, model);
    return true;
}

bool ReadAircraftConfig(const std::string& folder, std::optional<AircraftModel>& model,
                        std::string& error) {
    const fs::path hostFolder = ResolveHostPath(folder);
    if (hostFolder.empty()) {
        model.reset();
        return true;
    }
    return ReadAircraftConfigIn(hostFolder, folder, model, error);
}

bool ReadAircraftConfigIn(const fs::path& hostFolder, const std::string& folder,
                          std::optional<AircraftModel>& model, std::string& error) {
    model.reset();
    std::optional<fs::path> file;
    if (!FindConfigFile(hostFolder, folder, file, error)) {
        return false;
    }
    if (!file) {
        return true;
    }
    const std::string shown = folder + kConfigName;
    // A link to nothing (or to itself) names no file; passed over as a
    // folder without an aircraft.cfg.
    std::error_code statusError;
    const fs::file_status status = fs::status(*file, statusError);
    if (statusError) {
        if (statusError.value() == ENOENT || statusError.value() == ELOOP) {
            return true;
        }
        error = shown + " cannot be read (" + std::strerror(statusError.value()) +
                "). Make it readable, or remove it." + kImportHasFailed;
        return false;
    }
    // A folder of that name would open on Linux, a named pipe would wait for
    // a writer and a device would never end: none of them is an aircraft.cfg,
    // and passing over it would drop its airlines from airlines.cfg.
    if (!fs::is_regular_file(status)) {
        error = shown + " cannot be read: " + file->string() +
                " is not a regular file. Replace it with the aircraft's aircraft.cfg, or remove "
                "it." +
                kImportHasFailed;
        return false;
    }
#ifdef _WIN32
    const int fd = ::_wopen(file->c_str(), _O_RDONLY | _O_BINARY);
#else
    const int fd = ::open(file->c_str(), O_RDONLY | O_CLOEXEC);
#endif
    if (fd < 0) {
        error = shown + " cannot be read (" + std::strerror(errno) +
                "). Make it readable, or remove it." + kImportHasFailed;
        return false;
    }
    ::close(fd);
    std::ifstream in(*file, std::ios::binary);
    if (!in.is_open()) {
        error = shown + " cannot be read. Make it readable, or remove it." + kImportHasFailed;
        return false;
    }
    if (!ReadAircraftConfig(in, folder, model.emplace(), error)) {
        model.reset();
        return false;
    }
    return true;
}

CatalogueCounts CountCatalogue(const std::vector<AircraftModel>& models) {
    std::set<std::string> airlines;
    std::set<std::string> types;
    std::set<std::string> variations;
    for (const AircraftModel& model : models) {
        types.insert(model.atcType + " " + model.atcModel);
        for (const auto& [title, entry] : model.variations) {
            airlines.insert(entry.atcAirline);
            variations.insert(entry.uiVariation);
        }
    }
    return {airlines.size(), types.size(), variations.size()};
}

namespace {

// Every aircraft folder below root\AIRCRAFT read and classified into
// `models`; false with `failure` at the first thing that cannot be read,
// what was read before it kept.
bool ScanAircraft(const std::string& root, const CategoryTable& categories,
                  std::vector<AircraftModel>& models, AircraftWindowSink& window,
                  std::string& failure) {
    fs::path hostRoot;
    if (!LocateSimulatorFolder(root, hostRoot, failure)) {
        failure += kImportHasFailed;
        return false;
    }
    const std::string aircraftFolder = root + "\\AIRCRAFT";
    fs::path hostFolder;
    std::vector<std::string> names;
    failure = ListAircraftFolder(aircraftFolder, hostFolder, names);
    if (!failure.empty()) {
        failure += kImportHasFailed;
        return false;
    }
    const auto showRead = [&](std::size_t read) {
        window.Progress({"Importing aircraft: " + std::to_string(read) + " of " +
                             std::to_string(names.size()) + " folders",
                         read, names.size()});
    };
    for (std::size_t read = 0; read < names.size(); ++read) {
        const std::string& name = names[read];
        showRead(read);
        if (PendingInterrupt()) {
            failure.clear();
            return false;
        }
        std::optional<AircraftModel> model;
        if (!ReadAircraftConfigIn(hostFolder / name, aircraftFolder + "\\" + name, model,
                                  failure)) {
            return false;
        }
        if (model) {
            model->category = ClassifyAircraft(categories, model->atcType, model->atcModel);
            models.push_back(std::move(*model));
        }
    }
    if (!names.empty()) {
        showRead(names.size());
    }
    return true;
}

void ShowCounts(const std::vector<AircraftModel>& models, AircraftWindowSink& window) {
    const CatalogueCounts counts = CountCatalogue(models);
    window.SetStatusText(AircraftImportedText(counts.airlines, counts.models, counts.variations));
}

}  // namespace

StageOutcome ImportAircraft(std::vector<AircraftModel>& models, CategoryTable& categories,
                            const std::string& root, const WorkingFolder& folder,
                            AircraftWindowSink& window) {
    models.clear();
    categories.clear();
    window.SetStatusText(kAircraftImportFailed);

    StageOutcome outcome = StageOutcome::Complete();
    try {
        outcome = LoadCategoryRules(folder, categories);
        if (std::string failure;
            outcome.complete() && !ScanAircraft(root, categories, models, window, failure)) {
            outcome = StageOutcome::Failed(failure);
        }
        // What the user unticked stays unticked, in both programs alike.
        if (outcome.complete()) {
            UntickedAircraft unticked;
            if (std::string failure; ReadUntickedFile(folder, unticked, failure)) {
                ApplyUnticked(unticked, models);
            } else {
                outcome = StageOutcome::Failed(failure);
            }
        }
        if (outcome.complete()) {
            ShowCounts(models, window);
        }
    } catch (const std::bad_alloc&) {
        outcome = StageOutcome::Failed("Out of memory.");
    }
    // A stop the user asked for needs no box.
    if (!outcome.complete() && !outcome.reason().empty()) {
        window.ShowMessage(outcome.reason(), kProductName, MessageIcon::Error);
    }
    return outcome;
}

StageOutcome ImportAircraft(std::vector<AircraftModel>& models, CategoryTable& categories,
                            const WorkingFolder& folder, AircraftWindowSink& window) {
    std::string root;
    std::string message;
    if (!GetSimulatorRoot(root, message)) {
        models.clear();
        categories.clear();
        window.SetStatusText(kAircraftImportFailed);
        window.ShowMessage(message, kProductName, MessageIcon::Error);
        return StageOutcome::Missing(message);
    }
    return ImportAircraft(models, categories, root, folder, window);
}

#include "aircraft/aircraft_import.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <new>
#include <set>
#include <system_error>

#include "aircraft/category_rules.h"
#include "core/text.h"
#include "simulator/file_io.h"
#include "simulator/host_path.h"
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
// two scans of one installation give the same catalogue. A folder that is
// not there has none, as an empty one; one that cannot be listed is an error:
// read as empty, it would rewrite airlines.cfg with nothing. A name with a
// backslash has no Windows path: joined to the aircraft folder it would name
// another one.
std::vector<std::string> SubfolderNames(const fs::path& folder, std::error_code& error) {
    std::vector<std::string> names;
    if (!fs::is_directory(folder, error)) {
        if (error == std::errc::no_such_file_or_directory) {
            error.clear();
        }
        return names;
    }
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

AircraftModel ReadAircraftConfig(std::istream& in, const std::string& folder) {
    AircraftModel model;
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
    std::string error;
    if (!ReadToTheEnd(in, folder + kConfigName, error)) {
        error[0] = 'C';  // "cannot read ..."
        throw AircraftConfigError(error + ". Import has failed.");
    }
    StoreVariation(pending, folder, model);
    return model;
}

std::optional<AircraftModel> ReadAircraftConfig(const std::string& folder) {
    const fs::path hostFolder = ResolveHostPath(folder);
    if (hostFolder.empty()) {
        return std::nullopt;
    }
    return ReadAircraftConfigIn(hostFolder, folder);
}

std::optional<AircraftModel> ReadAircraftConfigIn(const fs::path& hostFolder,
                                                  const std::string& folder) {
    // The name as Windows would find it: exactly so, else in any case.
    std::error_code error;
    fs::path file = hostFolder / (kConfigName + 1);
    if (!fs::exists(fs::symlink_status(file, error))) {
        const std::vector<fs::path> found = FindIgnoringCase(hostFolder, kConfigName + 1);
        if (found.empty()) {
            return std::nullopt;
        }
        file = found.front();
    }
    // Only a regular file counts: a folder of that name would open on Linux,
    // and a named pipe would wait for a writer.
    if (!fs::is_regular_file(file, error)) {
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in.is_open()) {
        return std::nullopt;
    }
    return ReadAircraftConfig(in, folder);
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

StageOutcome ImportAircraft(std::vector<AircraftModel>& models, CategoryTable& categories,
                            const std::string& root, AircraftWindowSink& window) {
    models.clear();
    categories.clear();
    window.SetStatusText("Import failed.");

    std::string failure;
    try {
        BusyCursor busy(window);
        fs::path hostRoot;
        const bool rulesRead = LoadCategoryRules(categories, window, failure);
        if (rulesRead && !LocateSimulatorFolder(root, hostRoot, failure)) {
            failure += " Import has failed.";
        } else if (rulesRead) {
            const std::string aircraftFolder = root + "\\AIRCRAFT";
            const fs::path hostFolder = ResolveHostPath(aircraftFolder);
            std::error_code listError;
            std::vector<std::string> names;
            if (!hostFolder.empty()) {
                names = SubfolderNames(hostFolder, listError);
            }
            if (listError) {
                failure = "The aircraft folder " + aircraftFolder + " cannot be listed (" +
                          listError.message() + "). Import has failed.";
            }
            for (const std::string& name : names) {
                if (std::optional<AircraftModel> model =
                        ReadAircraftConfigIn(hostFolder / name, aircraftFolder + "\\" + name)) {
                    model->category = ClassifyAircraft(categories, model->atcType, model->atcModel);
                    models.push_back(std::move(*model));
                }
            }
        }

        if (failure.empty()) {
            for (const AircraftModel& model : models) {
                for (const auto& [title, entry] : model.variations) {
                    window.AddCategoryTreeNodes(model.category, entry.uiManufacturer, entry.uiType);
                }
            }
            const CatalogueCounts counts = CountCatalogue(models);
            window.SetStatusText("Import succeeded. " + std::to_string(counts.airlines) +
                                 " airlines, " + std::to_string(counts.models) + " models, " +
                                 std::to_string(counts.variations) + " variations.");
            window.EnableGenerateAirlines();
        }
    } catch (const AircraftConfigError& error) {
        failure = error.what();
    } catch (const std::bad_alloc&) {
        failure = "Out of memory.";
    }
    // Shown once the busy cursor is gone, as the box of a failed command.
    if (!failure.empty()) {
        window.ShowMessage(failure, kProductName, MessageIcon::Error);
        return StageOutcome::Failed(failure);
    }
    return StageOutcome::Complete();
}

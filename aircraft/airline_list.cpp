#include "aircraft/airline_list.h"

#include <filesystem>
#include <set>

#include "simulator/file_io.h"
#include "simulator/host_path.h"

namespace fs = std::filesystem;

std::string FormatAirlinesFile(const std::vector<AircraftModel>& models) {
    std::set<std::string> airlines;
    for (const AircraftModel& model : models) {
        for (const auto& [title, entry] : model.variations) {
            airlines.insert(entry.atcAirline);
        }
    }
    std::string text;
    for (const std::string& airline : airlines) {
        if (!airline.empty()) {
            text += airline;
            text += "\r\n";
        }
    }
    return text;
}

bool GenerateAirlinesFile(const std::vector<AircraftModel>& models, const std::string& root,
                          WindowSink& window) {
    const std::string text = FormatAirlinesFile(models);
    const fs::path file = ResolveHostPath(root + "\\AIRCRAFT\\airlines.cfg");
    if (!CanReplaceFile(file)) {
        window.ShowMessage("Could not open airlines.cfg for writing. The file might be read-only.",
                           kProductName, MessageIcon::Error);
        return false;
    }
    // What a run killed while writing it left beside it.
    RemoveStaleTemporaryFiles(file);
    std::string error;
    if (!WriteFileAtomically(file, text, error)) {
        window.ShowMessage("airlines.cfg was not changed: " + error, kProductName,
                           MessageIcon::Error);
        return false;
    }
    window.ShowMessage("airlines.cfg updated successfully.", kProductName,
                       MessageIcon::Information);
    return true;
}

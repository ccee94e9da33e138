#include "aircraft/airline_list.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <system_error>

#include "simulator/file_io.h"
#include "simulator/host_path.h"

namespace fs = std::filesystem;

namespace {

// Whether the list may be replaced, as opening it for writing would tell:
// its folder exists, and an earlier list is a file that opens for writing
// (a read-only one does not). Opening to append changes nothing in it.
bool CanReplace(const fs::path& file) {
    std::error_code error;
    if (file.empty() || !fs::is_directory(file.parent_path(), error)) {
        return false;
    }
    const fs::file_status status = fs::status(file, error);
    if (!fs::exists(status)) {
        return true;
    }
    if (!fs::is_regular_file(status)) {
        return false;
    }
    std::ofstream probe(file, std::ios::binary | std::ios::app);
    return probe.is_open();
}

}  // namespace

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

void GenerateAirlinesFile(const std::vector<AircraftModel>& models, const std::string& root,
                          WindowSink& window) {
    const std::string text = FormatAirlinesFile(models);
    const fs::path file = ResolveHostPath(root + "\\AIRCRAFT\\airlines.cfg");
    if (!CanReplace(file)) {
        window.ShowMessage("Could not open airlines.cfg for writing. The file might be read-only.",
                           kProductName, MessageIcon::Error);
        return;
    }
    std::string error;
    if (!WriteFileAtomically(file, text, error)) {
        window.ShowMessage("airlines.cfg was not changed: " + error, kProductName,
                           MessageIcon::Error);
        return;
    }
    window.ShowMessage("airlines.cfg updated successfully.", kProductName,
                       MessageIcon::Information);
}

#include "aircraft/airline_list.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <system_error>

#include "aircraft/aircraft_texts.h"
#include "simulator/ascii_text.h"
#include "simulator/file_io.h"
#include "simulator/host_path.h"
#include "simulator/simulator_files_lock.h"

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

namespace {

constexpr const char* kNotChanged = " airlines.cfg was not changed.";

bool Refuse(WindowSink& window, const std::string& text) {
    window.ShowMessage(text, kProductName, MessageIcon::Error);
    return false;
}

// Whether the simulator's list (a regular file, if there, as CanReplaceFile
// found) names any airline; one that cannot be read may, and is kept too.
bool HoldsCallsigns(const fs::path& file) {
    std::error_code error;
    if (file.empty() || fs::symlink_status(file, error).type() == fs::file_type::not_found) {
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in.is_open()) {
        return true;
    }
    for (char c; in.get(c);) {
        if (!IsAsciiWhitespace(c)) {
            return true;
        }
    }
    return in.bad();
}

}  // namespace

bool GenerateAirlinesFile(const std::vector<AircraftModel>& models, const std::string& root,
                          WindowSink& window) {
    const std::string text = FormatAirlinesFile(models);
    const HostPathLookup lookup = LookUpHostPath(root + "\\AIRCRAFT\\airlines.cfg");
    const fs::path& file = lookup.path;
    if (!lookup.ambiguity.empty()) {
        return Refuse(window, lookup.ambiguity + kNotChanged);
    }
    // The read-only attribute counts for the superuser too, whom the mode
    // alone would not stop.
    if (!CanReplaceFile(file) || IsReadOnlyFile(file)) {
        window.ShowMessage(kAirlinesNotWritable, kProductName, MessageIcon::Error);
        return false;
    }
    if (text.empty() && HoldsCallsigns(file)) {
        return Refuse(window, "The aircraft import found no airline callsign, and " +
                                  file.string() +
                                  " holds callsigns, which an empty list does not replace. Import "
                                  "the aircraft again once the aircraft folder holds them." +
                                  kNotChanged);
    }
    // Another working folder's run may be writing it too.
    SimulatorFilesLock lock;
    if (std::string refusal; !lock.Acquire("airlines.cfg", refusal)) {
        return Refuse(window, refusal + kNotChanged);
    }
    // What a run killed while writing it left beside it.
    RemoveStaleTemporaryFiles(file);
    std::string error;
    if (!WriteFileAtomically(file, text, error)) {
        window.ShowMessage("airlines.cfg was not changed: " + error, kProductName,
                           MessageIcon::Error);
        return false;
    }
    window.ShowMessage(kAirlinesUpdated, kProductName, MessageIcon::Information);
    return true;
}

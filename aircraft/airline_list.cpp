/*
 * Turns the catalogue's airline callsigns into the simulator's airlines.cfg and can put the first
 * list back from a kept copy. Both writing paths resolve the list and the copy first and stop on
 * an ambiguous name, then check that the list can be replaced, take the simulator files lock,
 * clear stale temporary files and write atomically. Generating also makes the copy, under the lock
 * and before the write, because restoring depends on it. Each refusal shows a box and returns
 * false with airlines.cfg not rewritten.
 */
#include "aircraft/airline_list.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <system_error>

#include "aircraft/aircraft_texts.h"
#include "simulator/ascii_text.h"
#include "simulator/file_io.h"
#include "simulator/host_path.h"
#include "simulator/simulator_files_lock.h"

namespace fs = std::filesystem;

// The set removes duplicates and sorts by byte value, so the output does not depend on the order
// of the models. With entries "SPEEDBIRD", "", "LUFTHANSA" and "SPEEDBIRD" the text is
// "LUFTHANSA\r\nSPEEDBIRD\r\n".
std::string FormatAirlinesFile(const std::vector<AircraftModel>& models) {
    std::set<std::string> airlines;
    for (const AircraftModel& model : models) {
        for (const auto& [title, entry] : model.variations) {
            airlines.insert(entry.atcAirline);
        }
    }
    std::string text;
    for (const std::string& airline : airlines) {
        // Variations without an airline put one empty string in the set; written out it would be a
        // blank line. A catalogue with no other callsign therefore gives an empty text, which
        // GenerateAirlinesFile tests for.
        if (!airline.empty()) {
            text += airline;
            text += "\r\n";
        }
    }
    return text;
}

namespace {

// Starts with a space because it is appended to a finished sentence.
constexpr const char* kNotChanged = " airlines.cfg was not changed.";

// The result is always false, so a caller can show the box and fail in one return statement.
bool Refuse(WindowSink& window, const std::string& text) {
    window.ShowMessage(text, kProductName, MessageIcon::Error);
    return false;
}

// Whether the simulator's list (a regular file, if there, as CanReplaceFile
// found) names any airline; one that cannot be read may, and is kept too.
bool HoldsCallsigns(const fs::path& file) {
    std::error_code error;
    // symlink_status does not follow links, so a link to nothing is not taken for a missing file;
    // it fails to open below and counts as holding callsigns.
    if (file.empty() || fs::symlink_status(file, error).type() == fs::file_type::not_found) {
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in.is_open()) {
        return true;
    }
    for (char c; in.get(c);) {
        // One byte that is not whitespace settles it, so a list of nothing but line ends counts as
        // empty.
        if (!IsAsciiWhitespace(c)) {
            return true;
        }
    }
    // Reaching the end sets eofbit and failbit but not badbit, so this is true only after a read
    // error.
    return in.bad();
}

// Copies the list to `backup` unless a copy is there already (or there is no
// list to keep).
bool KeepFirstList(const fs::path& file, const fs::path& backup, std::string& error) {
    std::error_code code;
    // An existing copy ends the work here, which keeps a later, generated list from ever being
    // stored as the simulator's own.
    if (!backup.empty() && fs::exists(fs::symlink_status(backup, code))) {
        return true;
    }
    if (file.empty() || !fs::exists(file, code)) {
        return true;
    }
    // There is a list to keep but no path to keep it at; the text completes the caller's message
    // after a colon.
    if (backup.empty()) {
        error = "its folder is not there";
        return false;
    }
    if (CopyFileWithoutOverwriting(file, backup, error)) {
        return true;
    }
    // Kept meanwhile by a run in another working folder.
    return fs::exists(fs::symlink_status(backup, code));
}

// The bytes of a regular file, or nothing when it is not there or cannot be
// read.
std::optional<std::string> Contents(const fs::path& file) {
    std::string bytes;
    std::string error;
    std::error_code code;
    if (file.empty() || !fs::is_regular_file(file, code) || !ReadWholeFile(file, bytes, error)) {
        return std::nullopt;
    }
    return bytes;
}

}  // namespace

bool AirlinesBackupWouldChange(const std::string& root) {
    const std::optional<std::string> kept = Contents(ResolveHostPath(root + kAirlinesBackupFile));
    // A missing or unreadable list gives an empty optional, which is unequal to the kept bytes and
    // so counts as a change. Without a copy the answer is false.
    return kept && Contents(ResolveHostPath(root + kAirlinesFile)) != kept;
}

bool RestoreAirlinesFile(const std::string& root, WindowSink& window) {
    constexpr const char* kNotRestored = " airlines.cfg was not put back.";
    const HostPathLookup lookup = LookUpHostPath(root + kAirlinesFile);
    const HostPathLookup backup = LookUpHostPath(root + kAirlinesBackupFile);
    for (const HostPathLookup* found : {&lookup, &backup}) {
        if (!found->ambiguity.empty()) {
            return Refuse(window, found->ambiguity + kNotRestored);
        }
    }
    // Read before the question, so the user is not asked about a copy that cannot be used; these
    // same bytes are what gets written later.
    const std::optional<std::string> kept = Contents(backup.path);
    if (!kept) {
        return Refuse(window, "There is no list of the simulator's own to put back: " + root +
                                  kAirlinesBackupFile +
                                  " is not there. The first \"Generate airlines.cfg\" keeps it.");
    }
    if (!window.AskOkCancel("Replace " + root + kAirlinesFile +
                                " with the simulator's own list, kept in " + root +
                                kAirlinesBackupFile + "? The airlines it names now are lost.",
                            kProductName)) {
        return false;
    }
    // An empty path leaves nowhere to write, so it is tested before the two checks that need a
    // path.
    if (lookup.path.empty() || !CanReplaceFile(lookup.path) || IsReadOnlyFile(lookup.path)) {
        window.ShowMessage("Could not open airlines.cfg for writing. The file might be read-only.",
                           kProductName, MessageIcon::Error);
        return false;
    }
    // Taken only after the answer, so an open question does not hold up other runs; the object
    // lives to the end of the function and so covers the write.
    SimulatorFilesLock lock;
    if (std::string refusal; !lock.Acquire("airlines.cfg", refusal)) {
        return Refuse(window, refusal + kNotRestored);
    }
    RemoveStaleTemporaryFiles(lookup.path);
    std::string error;
    if (!WriteFileAtomically(lookup.path, *kept, error)) {
        return Refuse(window, "airlines.cfg was not put back: " + error);
    }
    window.ShowMessage("The simulator's own airlines.cfg is back in " + root + kAirlinesFile + ".",
                       kProductName, MessageIcon::Information);
    return true;
}

bool GenerateAirlinesFile(const std::vector<AircraftModel>& models, const std::string& root,
                          WindowSink& window) {
    const std::string text = FormatAirlinesFile(models);
    const HostPathLookup lookup = LookUpHostPath(root + kAirlinesFile);
    const fs::path& file = lookup.path;
    if (!lookup.ambiguity.empty()) {
        return Refuse(window, lookup.ambiguity + kNotChanged);
    }
    const HostPathLookup backup = LookUpHostPath(root + kAirlinesBackupFile);
    if (!backup.ambiguity.empty()) {
        return Refuse(window, backup.ambiguity + kNotChanged);
    }
    // The read-only attribute counts for the superuser too, whom the mode
    // alone would not stop.
    if (!CanReplaceFile(file) || IsReadOnlyFile(file)) {
        window.ShowMessage(kAirlinesNotWritable, kProductName, MessageIcon::Error);
        return false;
    }
    // The old list is looked into only when the new text is empty; a list with even one callsign
    // replaces the old one whatever that holds.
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
    // The simulator's own list is the one way back to it: kept once, never
    // replaced, and nothing is rewritten before it is safe.
    if (!KeepFirstList(file, backup.path, error)) {
        return Refuse(window, "The simulator's own airlines.cfg could not be kept as " + root +
                                  kAirlinesBackupFile + ": " + error + "." + kNotChanged);
    }
    if (!WriteFileAtomically(file, text, error)) {
        window.ShowMessage("airlines.cfg was not changed: " + error, kProductName,
                           MessageIcon::Error);
        return false;
    }
    window.ShowMessage(kAirlinesUpdated, kProductName, MessageIcon::Information);
    return true;
}

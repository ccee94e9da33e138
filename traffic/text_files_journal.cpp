#include "traffic/text_files_journal.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <system_error>

#include "simulator/traffic_file_names.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kRecordHeading = "velmora text files 1";
constexpr const char* kSave = "save";
constexpr const char* kImport = "import";
constexpr const char* kImported = "imported";
constexpr const char* kSetAsideNames[] = {kAircraftFileName, kFlightPlansFileName,
                                          kAirportsFileName};

// What a save of one file changes, as its record names it.
struct SavedFile {
    fs::path target;
    fs::path staged;
    fs::path kept;  // empty: there was no earlier file
    uint64_t size = 0;
    uint64_t hash = 0;
};

struct Record {
    std::string operation;
    std::vector<SavedFile> saved;
    std::vector<std::string> setAside;
};

// FNV-1a: enough to tell the new file from the one it replaces, which is all
// the record asks of it.
uint64_t Fingerprint(const std::string& bytes) {
    uint64_t hash = 14695981039346656037ull;
    for (const unsigned char c : bytes) {
        hash = (hash ^ c) * 1099511628211ull;
    }
    return hash;
}

bool Exists(const fs::path& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

bool IsRegular(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(fs::symlink_status(path, error));
}

// Whether `path` holds exactly the bytes the record fingerprinted.
bool Holds(const fs::path& path, const SavedFile& file) {
    std::string bytes;
    std::string error;
    return IsRegular(path) && ReadWholeFile(path, bytes, error) && bytes.size() == file.size &&
           Fingerprint(bytes) == file.hash;
}

fs::path KeptName(const fs::path& target) {
    return target.parent_path() / ("." + target.filename().string() + ".before-save");
}

// A path as the record holds it: a file of the working folder by its name,
// so that the record reads the same wherever the folder is found; any other
// (where a link points) from the root.
std::string RecordedPath(const WorkingFolder& folder, const fs::path& path) {
    return path.parent_path() == folder.path() ? path.filename().string() : path.string();
}

// A recorded path, with a name taken from the working folder (also the
// "./name" of records that earlier versions wrote).
fs::path RecordedFile(const WorkingFolder& folder, const fs::path& recorded) {
    return recorded.empty() ? recorded : folder.path() / recorded;
}

bool WriteRecord(const WorkingFolder& folder, const Record& record, std::string& error) {
    std::ostringstream text;
    text << kRecordHeading << '\n' << record.operation << '\n';
    for (const SavedFile& file : record.saved) {
        char content[48];
        std::snprintf(content, sizeof content, "%llu %016llx",
                      static_cast<unsigned long long>(file.size),
                      static_cast<unsigned long long>(file.hash));
        text << "file " << RecordedPath(folder, file.target) << "\nstaged "
             << RecordedPath(folder, file.staged) << "\nkept " << RecordedPath(folder, file.kept)
             << "\ncontent " << content << '\n';
    }
    for (const std::string& name : record.setAside) {
        text << "aside " << name << '\n';
    }
    return WriteFileAtomically(folder.File(kTextFilesRecordName), text.str(), error);
}

bool ParseContent(const std::string& value, SavedFile& file) {
    unsigned long long size = 0;
    unsigned long long hash = 0;
    if (std::sscanf(value.c_str(), "%llu %llx", &size, &hash) != 2) {
        return false;
    }
    file.size = size;
    file.hash = hash;
    return true;
}

// One "key value" line of a save's or an import's record into `record`.
bool ParseLine(const std::string& key, const std::string& value, Record& record) {
    const bool save = record.operation == kSave;
    if (save && key == "file") {
        record.saved.push_back({fs::path(value), {}, {}, 0, 0});
        return true;
    }
    if (save && !record.saved.empty()) {
        SavedFile& file = record.saved.back();
        if (key == "staged") {
            file.staged = value;
            return true;
        }
        if (key == "kept") {
            file.kept = value;
            return true;
        }
        if (key == "content") {
            return ParseContent(value, file);
        }
    }
    if (!save && key == "aside") {
        record.setAside.push_back(value);
        return true;
    }
    return false;
}

// False when the record is not one this program wrote.
bool ReadRecord(const WorkingFolder& folder, Record& record, std::string& error) {
    std::string bytes;
    if (!ReadWholeFile(folder.File(kTextFilesRecordName), bytes, error)) {
        return false;
    }
    std::istringstream in(bytes);
    std::string line;
    std::vector<std::string> lines;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    const bool known = lines.size() >= 2 && lines[0] == kRecordHeading &&
                       (lines[1] == kSave || lines[1] == kImport || lines[1] == kImported);
    bool valid = known;
    if (known) {
        record.operation = lines[1];
        for (size_t i = 2; valid && i < lines.size(); ++i) {
            const size_t space = lines[i].find(' ');
            valid = space != std::string::npos &&
                    ParseLine(lines[i].substr(0, space), lines[i].substr(space + 1), record);
        }
    }
    if (!valid || (record.operation == kSave && record.saved.size() != 2)) {
        error = std::string(kTextFilesRecordName) +
                " in the working folder is not a record of this program; move it away, then "
                "check that Aircraft.txt and FlightPlans.txt belong together";
        return false;
    }
    for (SavedFile& file : record.saved) {
        file.target = RecordedFile(folder, file.target);
        file.staged = RecordedFile(folder, file.staged);
        file.kept = RecordedFile(folder, file.kept);
    }
    return true;
}

bool RemoveKept(const std::vector<SavedFile>& saved, std::string& error) {
    bool removed = true;
    for (const SavedFile& file : saved) {
        if (!file.kept.empty()) {
            removed = RemoveDurably(file.kept, error) && removed;
        }
    }
    return removed;
}

// The earlier file takes its name again, or, where there was none, the new
// one goes.
bool PutBackEarlier(const SavedFile& file, std::string& error) {
    if (file.kept.empty()) {
        return RemoveDurably(file.target, error);
    }
    return RenameDurably(file.kept, file.target, error);
}

// A save cut short: forward when the new files are whole (under their names
// or still staged), otherwise back to the earlier pair. Once the last file
// is in place the pair was complete (the files are renamed in order), even
// if the user has edited the first one since.
bool RecoverSave(const WorkingFolder& folder, const Record& record, std::string& error) {
    const SavedFile& last = record.saved.back();
    bool forward = true;
    for (const SavedFile& file : record.saved) {
        forward = forward && (Holds(file.target, file) || Holds(file.staged, file));
    }
    forward = forward || Holds(last.target, last);
    bool recovered = true;
    for (const SavedFile& file : record.saved) {
        if (forward) {
            if (!Holds(file.target, file) && Holds(file.staged, file)) {
                recovered = RenameDurably(file.staged, file.target, error) && recovered;
            }
            continue;
        }
        if (Holds(file.target, file) && !Holds(file.kept, file)) {
            recovered = PutBackEarlier(file, error) && recovered;
        }
        if (IsRegular(file.staged)) {
            recovered = RemoveDurably(file.staged, error) && recovered;
        }
    }
    return recovered && DropTextFilesRecord(folder, error) && RemoveKept(record.saved, error);
}

bool Listed(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// An import cut short: what the user had takes its name again, and what the
// decompiler wrote where the user had nothing goes. A finished one's
// set-aside files only go.
bool RecoverImport(const WorkingFolder& folder, const Record& record, std::string& error) {
    bool recovered = true;
    for (const char* name : kSetAsideNames) {
        const fs::path file = folder.File(name);
        const fs::path aside = folder.File(SetAsideName(name));
        if (record.operation == kImported) {
            recovered = RemoveDurably(aside, error) && recovered;
        } else if (Listed(record.setAside, name)) {
            if (Exists(aside)) {
                recovered = RenameDurably(aside, file, error) && recovered;
            }
        } else if (IsRegular(file)) {
            recovered = RemoveDurably(file, error) && recovered;
        }
    }
    return recovered && DropTextFilesRecord(folder, error);
}

// Set-aside files without a record come from a version of the program that
// kept none: it took them back, and so does this one.
bool TakeBackUnrecorded(const WorkingFolder& folder, std::string& error) {
    bool recovered = true;
    for (const char* name : kSetAsideNames) {
        const fs::path aside = folder.File(SetAsideName(name));
        std::error_code code;
        const fs::file_status status = fs::symlink_status(aside, code);
        if (fs::exists(status) && !fs::is_directory(status)) {
            recovered = RenameDurably(aside, folder.File(name), error) && recovered;
        }
    }
    return recovered;
}

// Links (or, where the file system has no links, copies) each earlier file
// under its kept name, after removing one a killed save may have left.
bool KeepEarlier(std::vector<SavedFile>& files, size_t& failed, std::string& error) {
    for (SavedFile& file : files) {
        failed = static_cast<size_t>(&file - files.data());
        const fs::path kept = KeptName(file.target);
        if (!RemoveDurably(kept, error)) {
            return false;
        }
        if (!IsRegular(file.target)) {
            continue;
        }
        std::error_code code;
        fs::create_hard_link(file.target, kept, code);
        // Without links the copy must not take its name by one either: it is
        // written beside its name and renamed, the kept name being free now.
        std::string bytes;
        if (code && !(ReadWholeFile(file.target, bytes, error) &&
                      WriteFileAtomically(kept, bytes, error))) {
            return false;
        }
        file.kept = kept;
    }
    return true;
}

bool HoldsLineBreak(const std::string& path) {
    return path.find_first_of("\r\n") != std::string::npos;
}

}  // namespace

std::string SetAsideName(const std::string& name) {
    return name + ".before-import";
}

bool ReplaceTextFilePair(const WorkingFolder& folder, StagedTextFile first, StagedTextFile second,
                         size_t& failed, std::string& error) {
    failed = 0;
    Record record{kSave, {}, {}};
    for (const StagedTextFile& file : {first, second}) {
        record.saved.push_back({file.file.target(),
                                file.file.temporary(),
                                {},
                                file.bytes.size(),
                                Fingerprint(file.bytes)});
        if (HoldsLineBreak(RecordedPath(folder, file.file.target()))) {
            error = "cannot record the path of " + file.file.target().string() +
                    ": it holds a line break";
            return false;
        }
    }
    // What is undone after a failure keeps the failure's own reason.
    std::string cleanup;
    if (!KeepEarlier(record.saved, failed, error)) {
        RemoveKept(record.saved, cleanup);
        return false;
    }
    failed = 0;
    if (!WriteRecord(folder, record, error)) {
        RemoveKept(record.saved, cleanup);
        return false;
    }
    if (!first.file.Commit(error)) {
        DropTextFilesRecord(folder, cleanup);
        RemoveKept(record.saved, cleanup);
        return false;
    }
    if (!second.file.Commit(error)) {
        failed = 1;
        // The record stays when the earlier first file cannot be put back:
        // the next run puts it back, as the second staged file goes now.
        if (!PutBackEarlier(record.saved[0], cleanup)) {
            error += "; and the earlier " + record.saved[0].target.filename().string() +
                     " could not be put back yet (" + cleanup + "): the next run does it";
        } else if (DropTextFilesRecord(folder, cleanup)) {
            RemoveKept(record.saved, cleanup);
        }
        return false;
    }
    // The pair is in place once the record goes; the kept files are then
    // only leftovers.
    DropTextFilesRecord(folder, cleanup);
    RemoveKept(record.saved, cleanup);
    return true;
}

bool RecordSetAside(const WorkingFolder& folder, const std::vector<std::string>& names,
                    std::string& error) {
    return WriteRecord(folder, {kImport, {}, names}, error);
}

bool RecordImportDone(const WorkingFolder& folder, std::string& error) {
    Record record;
    return ReadRecord(folder, record, error) &&
           WriteRecord(folder, {kImported, {}, record.setAside}, error);
}

bool DropTextFilesRecord(const WorkingFolder& folder, std::string& error) {
    return RemoveDurably(folder.File(kTextFilesRecordName), error);
}

bool RecoverTextFiles(const WorkingFolder& folder, std::string& error) {
    const fs::path recordFile = folder.File(kTextFilesRecordName);
    RemoveStaleTemporaryFiles(recordFile);
    bool recovered = true;
    if (!Exists(recordFile)) {
        // Kept files without a record are what a save left once its pair
        // was in place.
        for (const char* name : {kAircraftFileName, kFlightPlansFileName}) {
            RemoveDurably(KeptName(StagedFile(folder.File(name)).target()), error);
        }
        recovered = TakeBackUnrecorded(folder, error);
    } else {
        Record record;
        recovered = ReadRecord(folder, record, error) &&
                    (record.operation == kSave ? RecoverSave(folder, record, error)
                                               : RecoverImport(folder, record, error));
    }
    // Only now: a save's record may name staged files to finish with.
    if (recovered) {
        for (const char* name : kSetAsideNames) {
            RemoveStaleTemporaryFiles(folder.File(name));
        }
    }
    return recovered;
}

std::string TextFilesNotRecoveredText(const std::string& error) {
    return "Aircraft.txt and FlightPlans.txt could not be put right after a run that was "
           "interrupted while it changed them: " +
           error + ". Until they are, the traffic import and the save refuse to run.";
}

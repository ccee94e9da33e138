/*
 * Turns the list of unticked names into bytes and back, and sets the useForAi flags of loaded
 * models from it. ReadUntickedFile passes the file's bytes to ParseUntickedFile, WriteUntickedFile
 * stores what FormatUntickedFile builds, and both directions share the two key prefixes.
 * ApplyUnticked asks UsedForAi about each variation.
 */
#include "aircraft/unticked_aircraft.h"

#include <system_error>

#include "simulator/file_io.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kCategoryKey = "category=";
constexpr std::string_view kTitleKey = "title=";

constexpr const char* kComment =
    "; Aircraft that Velmora leaves out of the AI traffic: the categories and the variations\r\n"
    "; unticked in the aircraft window, applied by every aircraft import of both programs.\r\n";

}  // namespace

UntickedAircraft ParseUntickedFile(std::string_view bytes) {
    UntickedAircraft unticked;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            end = bytes.size();
        }
        const std::string_view line = bytes.substr(start, end - start);
        if (line.starts_with(kCategoryKey)) {
            unticked.categories.emplace(line.substr(kCategoryKey.size()));
        } else if (line.starts_with(kTitleKey)) {
            unticked.titles.emplace(line.substr(kTitleKey.size()));
        }
        // CR LF is stepped over as one ending. In "title=A\r\ntitle=B" the first line ends at 7
        // and the next starts at 9; that one ends at 16, the size, so start becomes 17 and the
        // loop stops.
        start = end + (bytes.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return unticked;
}

std::string FormatUntickedFile(const UntickedAircraft& unticked) {
    std::string text = kComment;
    for (const std::string& category : unticked.categories) {
        text += std::string(kCategoryKey) + category + "\r\n";
    }
    for (const std::string& title : unticked.titles) {
        text += std::string(kTitleKey) + title + "\r\n";
    }
    return text;
}

bool ReadUntickedFile(const WorkingFolder& folder, UntickedAircraft& unticked, std::string& error) {
    const fs::path file = folder.File(kUntickedFileName);
    // Cleared first, so that a missing or unreadable file leaves no entries of an earlier list
    // behind.
    unticked = {};
    std::error_code code;
    // The link itself is looked at, so one whose target is gone goes on to the read instead of
    // passing for an empty list.
    if (!fs::exists(fs::symlink_status(file, code))) {
        return true;
    }
    std::string bytes;
    if (!ReadWholeFile(file, bytes, error)) {
        error = "Cannot read " + file.string() + ", the list of unticked aircraft: " + error +
                ". Make it readable, or remove it to tick every aircraft again.";
        return false;
    }
    unticked = ParseUntickedFile(bytes);
    return true;
}

bool WriteUntickedFile(const WorkingFolder& folder, const UntickedAircraft& unticked,
                       std::string& error) {
    const fs::path file = folder.File(kUntickedFileName);
    std::string reason;
    // The comma operator clears stale temporary files first, then yields the result of the write.
    const bool written = unticked.categories.empty() && unticked.titles.empty()
                             ? RemoveDurably(file, reason)
                             : (RemoveStaleTemporaryFiles(file),
                                WriteFileAtomically(file, FormatUntickedFile(unticked), reason));
    if (!written) {
        error = "Cannot write " + file.string() + ", the list of unticked aircraft: " + reason +
                ". The next import ticks them again.";
    }
    return written;
}

bool UsedForAi(const UntickedAircraft& unticked, const std::string& category,
               const std::string& title) {
    // One match is enough: an unticked category leaves out its variations even when their titles
    // are not listed.
    return !unticked.categories.contains(category) && !unticked.titles.contains(title);
}

void ApplyUnticked(const UntickedAircraft& unticked, std::vector<AircraftModel>& models) {
    for (AircraftModel& model : models) {
        for (auto& [title, entry] : model.variations) {
            // The old flag is overwritten either way, so a variation no longer listed is ticked
            // again.
            entry.useForAi = UsedForAi(unticked, model.category, title);
        }
    }
}

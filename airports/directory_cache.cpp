/*
 * Saves the airport tree as text and rebuilds it from that text. The first line holds the record
 * count, the second the format version, and every further line one tree node, tagged '1' for a
 * region down to '5' for an airport. An airport line does not repeat its place: the reader
 * remembers the latest name of each level, so the order of lines carries the structure. The ICAO
 * index is not written; it grows again as the reader passes each airport to AddAirport.
 */
#include "airports/directory_cache.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "core/text.h"
#include "simulator/file_io.h"

namespace {

constexpr const char* kCacheCaption = "Orvandel";
constexpr const char* kCacheMissing =
    "Cache file is not yet present, or is not valid. Import first";
constexpr const char* kCacheOutdated = "Cache file was created with previous version. Import first";

void WriteRecord(std::ostream& out, char tag, const std::string& text) {
    out << tag << text << "\r\n";
}

void WriteRecords(std::ostream& out, const AirportDirectory& directory) {
    for (const auto& [region, countries] : directory.regions()) {
        WriteRecord(out, '1', region);
        for (const auto& [country, states] : countries) {
            WriteRecord(out, '2', country);
            for (const auto& [state, cities] : states) {
                WriteRecord(out, '3', state);
                for (const auto& [city, airports] : cities) {
                    WriteRecord(out, '4', city);
                    for (const auto& [name, icao] : airports) {
                        // The id goes first because the reader splits at the first blank: "5KSEA
                        // Seattle Tacoma" gives back KSEA and "Seattle Tacoma". An id must
                        // therefore hold no blank itself.
                        WriteRecord(out, '5', icao + " " + name);
                    }
                }
            }
            out.flush();
        }
    }
}

}  // namespace

bool WriteCache(std::ostream& out, const AirportDirectory& directory) {
    // Every node of the hierarchy is one record line, so the count is known
    // before writing and the first line needs no rewriting afterwards.
    const DirectoryCounts counts = directory.CountDirectory();
    // One region, country and state with two cities and three airports make 8 records, written as
    // "00000008". The two header lines are not counted.
    const std::size_t records =
        counts.regions + counts.countries + counts.states + counts.cities + counts.airports;
    char countLine[32];
    std::snprintf(countLine, sizeof countLine, "%08zu\r\n", records);

    out << countLine << kCacheVersion << "\r\n";
    WriteRecords(out, directory);
    out.flush();
    return !out.fail();
}

bool SaveCache(const AirportDirectory& directory, const std::string& fileName) {
    std::ostringstream out;
    std::string error;
    // The whole text is built in memory first, so the file is touched only after formatting
    // succeeded. The reason for a failed write stays in `error`; the caller learns only false.
    return WriteCache(out, directory) && WriteFileAtomically(fileName, out.str(), error);
}

bool ReadCache(std::istream& in, AirportDirectory& directory, WindowSink& statusBox) {
    // Cleared before the header is checked, so a refused cache leaves no airports from earlier
    // behind.
    directory.ClearDirectory();

    std::string line;
    if (!ReadTextLine(in, line)) {
        ShowMessageWithoutOwner(kCacheMissing, kCacheCaption, MessageIcon::Warning);
        return false;
    }
    const int32_t storedCount = LeadingInteger(line);
    if (!ReadTextLine(in, line)) {
        ShowMessageWithoutOwner(kCacheMissing, kCacheCaption, MessageIcon::Warning);
        return false;
    }
    if (line != kCacheVersion) {
        ShowMessageWithoutOwner(kCacheOutdated, kCacheCaption, MessageIcon::Warning);
        return false;
    }

    std::string region, country, state, city, name, icao;
    int64_t linesDone = 0;
    // No percentage equals -1, so the first record always updates the status box.
    int64_t shownPercent = -1;
    while (ReadTextLine(in, line)) {
        // The writer puts an empty level name as its tag digit alone; such a
        // line must still reset its level, or its airports would land under
        // the previous name. Every other short line carries nothing.
        const bool emptyLevel = line.size() == 1 && line[0] >= '1' && line[0] <= '4';
        if (line.size() < 2 && !emptyLevel) {
            continue;
        }

        // The stored count only drives the percentage; a count of 0 (also
        // what a damaged first line reads as) must not divide by zero.
        const int64_t percent =
            storedCount != 0
                ? static_cast<int64_t>(100.0 * static_cast<double>(linesDone) / storedCount)
                : 100;
        if (percent != shownPercent) {
            statusBox.SetStatusBox(std::to_string(percent) + "% processed");
            statusBox.PumpEvents();
            shownPercent = percent;
        }

        const std::string_view rest = std::string_view(line).substr(1);
        switch (line[0]) {
            // A new name leaves the deeper levels as they were; the writer follows it with their
            // own lines before the next airport.
            case '1':
                region.assign(rest);
                break;
            case '2':
                country.assign(rest);
                break;
            case '3':
                state.assign(rest);
                break;
            case '4':
                city.assign(rest);
                break;
            case '5': {
                const size_t blank = rest.find(' ');
                // Without a blank the whole text is the name and the id is empty. A line written
                // with an empty id starts with the blank instead, and so also reads back as an
                // empty id.
                if (blank == std::string_view::npos) {
                    name.assign(rest);
                    icao.clear();
                } else {
                    name.assign(rest.substr(blank + 1));
                    icao.assign(rest.substr(0, blank));
                }
                directory.AddAirport(region, country, state, city, name, icao);
                break;
            }
            // An unknown tag adds nothing to the directory but still counts towards the
            // percentage.
            default:
                break;
        }
        ++linesDone;
    }
    return true;
}

bool LoadCache(AirportDirectory& directory, const std::string& fileName, WindowSink& statusBox) {
    BusyCursor busy(statusBox);
    std::ifstream in;
    // Returns before ReadCache, so here the directory keeps its contents; a caller wanting it
    // empty must clear it first.
    if (!OpenForReading(fileName, in)) {
        ShowMessageWithoutOwner(kCacheMissing, kCacheCaption, MessageIcon::Warning);
        return false;
    }
    return ReadCache(in, directory, statusBox);
}

#include "airports/directory_cache.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "airports/scenery_texts.h"
#include "core/text.h"
#include "simulator/file_io.h"
#include "simulator/interrupts.h"

namespace {

// Why a cache is refused, after the usual refusal that sends the user to the
// import from the simulator's scenery.
std::string Refusal(const std::string& fileName, const std::string& reason) {
    return std::string(kCacheMissing) + "\n\n" + reason + ". Import from FS rebuilds " + fileName +
           ".";
}

// The levels that the record lines read so far have set.
struct CachePlace {
    std::string region, country, state, city, name, icao;
};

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

namespace {

// Sets the levels from one record line, adding the airport of a "5" line.
void ReadRecord(std::string_view line, AirportDirectory& directory, CachePlace& place) {
    const std::string_view rest = line.substr(1);
    switch (line[0]) {
        case '1':
            place.region.assign(rest);
            break;
        case '2':
            place.country.assign(rest);
            break;
        case '3':
            place.state.assign(rest);
            break;
        case '4':
            place.city.assign(rest);
            break;
        case '5': {
            const size_t blank = rest.find(' ');
            if (blank == std::string_view::npos) {
                place.name.assign(rest);
                place.icao.clear();
            } else {
                place.name.assign(rest.substr(blank + 1));
                place.icao.assign(rest.substr(0, blank));
            }
            directory.AddAirport(place.region, place.country, place.state, place.city, place.name,
                                 place.icao);
            break;
        }
        default:
            break;
    }
}

// A file that ended, or could not be read, before its first two lines.
void RefuseUnread(std::istream& in, const std::string& fileName) {
    std::string error;
    if (ReadToTheEnd(in, fileName, error)) {
        ShowMessageWithoutOwner(kCacheMissing, kCacheCaption, MessageIcon::Warning);
        return;
    }
    error[0] = 'C';  // "cannot read ..."
    ShowMessageWithoutOwner(Refusal(fileName, error), kCacheCaption, MessageIcon::Warning);
}

// Reads the record lines after the version line; empty when they are whole,
// else why the file cannot be the cache its writer wrote.
std::string ReadRecords(LineReader& lines, const std::string& fileName, int32_t storedCount,
                        AirportDirectory& directory, WindowSink& statusBox) {
    CachePlace place;
    std::string line;
    int64_t linesDone = 0;
    int64_t shownPercent = -1;
    while (lines.Next(line)) {
        // The writer ends every line, so a last line without its end was cut.
        if (!lines.LineEnded()) {
            return fileName + " is not whole: its last line has no line end";
        }
        // The writer puts an empty level name as its tag digit alone; such a
        // line must still reset its level, or its airports would land under
        // the previous name. Every other short line carries nothing.
        const bool emptyLevel = line.size() == 1 && line[0] >= '1' && line[0] <= '4';
        if (line.size() < 2 && !emptyLevel) {
            continue;
        }
        if (linesDone == storedCount) {
            return fileName + " is not whole: it holds more records than its first line counts (" +
                   std::to_string(storedCount) + ")";
        }
        // A count of 0 (also what a damaged first line reads as) must not
        // divide by zero.
        const int64_t percent =
            storedCount != 0
                ? static_cast<int64_t>(100.0 * static_cast<double>(linesDone) / storedCount)
                : 100;
        if (percent != shownPercent) {
            statusBox.Progress(
                {PercentProcessedText(percent), static_cast<std::size_t>(percent), 100});
            shownPercent = percent;
            if (PendingInterrupt()) {
                return fileName + " was not read to its end: the load was stopped";
            }
        }
        ReadRecord(line, directory, place);
        ++linesDone;
    }
    if (linesDone != storedCount) {
        return fileName + " is not whole: it holds " + std::to_string(linesDone) +
               " records where its first line counts " + std::to_string(storedCount);
    }
    if (linesDone > 0 && shownPercent != 100) {
        statusBox.Progress({"100% processed", 100, 100});
    }
    return std::string();
}

}  // namespace

bool ReadCache(std::istream& in, const std::string& fileName, AirportDirectory& directory,
               WindowSink& statusBox) {
    directory.ClearDirectory();

    LineReader lines(in);
    std::string line;
    if (!lines.Next(line)) {
        RefuseUnread(in, fileName);
        return false;
    }
    const int32_t storedCount = LeadingInteger(line);
    if (!lines.Next(line)) {
        RefuseUnread(in, fileName);
        return false;
    }
    if (line != kCacheVersion) {
        ShowMessageWithoutOwner(kCacheOutdated, kCacheCaption, MessageIcon::Warning);
        return false;
    }
    std::string damage = ReadRecords(lines, fileName, storedCount, directory, statusBox);
    if (!ReadToTheEnd(in, fileName, damage)) {
        damage[0] = 'C';  // "cannot read ..."
    }
    if (!damage.empty()) {
        // Nothing of a damaged cache may pass for the directory.
        directory.ClearDirectory();
        // Stopped by the user, who needs no box to say so.
        if (PendingInterrupt()) {
            return false;
        }
        ShowMessageWithoutOwner(Refusal(fileName, damage), kCacheCaption, MessageIcon::Warning);
        return false;
    }
    return true;
}

bool LoadCache(AirportDirectory& directory, const std::string& fileName, WindowSink& statusBox,
               const std::filesystem::path& folder) {
    std::ifstream in;
    if (!OpenRegularFile(folder / fileName, in)) {
        ShowMessageWithoutOwner(kCacheMissing, kCacheCaption, MessageIcon::Warning);
        return false;
    }
    return ReadCache(in, fileName, directory, statusBox);
}

/*
 * Reads a CSV table of airports into an AirportPositions and finds an airport by its ICAO id.
 * LoadAirportPositions fetches the bytes and hands them to ReadAirportPositions, which locates the
 * columns by the first line, keeps the usable rows, counts the others and ends by building the
 * index that Find relies on.
 */
#include "airports/airport_positions.h"

#include <algorithm>
#include <charconv>

#include "core/csv.h"
#include "simulator/file_io.h"
#include "simulator/working_folder.h"

namespace {

// A number of degrees within ±limit; false for anything else, NaN included.
bool ReadDegrees(const std::string& text, double limit, double& value) {
    const char* end = text.data() + text.size();
    const auto [stop, failure] = std::from_chars(text.data(), end, value);
    // The number must take up the whole text: "12.5N" stops at the N and is refused, as is an
    // empty field.
    return failure == std::errc() && stop == end && value >= -limit && value <= limit;
}

}  // namespace

const AirportPosition* AirportPositions::Find(const std::string& icao) const {
    const auto found = byIcao_.find(icao);
    return found == byIcao_.end() ? nullptr : &airports[found->second];
}

void AirportPositions::Index() {
    byIcao_.clear();
    for (size_t i = 0; i < airports.size(); ++i) {
        // The first airport of an id wins; a later duplicate stays in the list, but Find does not
        // return it. The index holds positions in the list, so it must be rebuilt when the list
        // changes.
        byIcao_.try_emplace(airports[i].icao, i);
    }
}

std::filesystem::path DefaultAirportPositionsFile() {
    const std::filesystem::path folder = DefaultRuleFolder();
    // An empty folder stays an empty path; joined, it would name "airports.csv" in the current
    // folder.
    return folder.empty() ? folder : folder / "airports.csv";
}

bool LoadAirportPositions(const std::filesystem::path& file, AirportPositions& positions,
                          std::string& error) {
    positions = AirportPositions();
    std::string bytes;
    if (!ReadWholeFile(file, bytes, error)) {
        return false;
    }
    return ReadAirportPositions(bytes, file.string(), positions, error);
}

bool ReadAirportPositions(std::string_view bytes, const std::string& name,
                          AirportPositions& positions, std::string& error) {
    positions = AirportPositions();
    std::vector<std::vector<std::string>> rows;
    if (!ParseCsv(bytes, rows, error)) {
        error = name + ": " + error;
        return false;
    }
    if (rows.empty()) {
        error = name + ": the file is empty";
        return false;
    }
    const char* const kColumns[] = {"icao", "name", "country", "latitude", "longitude"};
    size_t at[std::size(kColumns)];
    for (size_t c = 0; c < std::size(kColumns); ++c) {
        // Columns may stand in any order among others, but their names must match exactly, case
        // included.
        const auto found = std::find(rows[0].begin(), rows[0].end(), kColumns[c]);
        if (found == rows[0].end()) {
            error = name + ": the first line names no column \"" + kColumns[c] + "\"";
            return false;
        }
        at[c] = static_cast<size_t>(found - rows[0].begin());
    }
    const size_t needed = *std::max_element(std::begin(at), std::end(at)) + 1;
    for (size_t r = 1; r < rows.size(); ++r) {
        const std::vector<std::string>& row = rows[r];
        AirportPosition airport;
        // The length test comes first because the others index into the row: with the farthest
        // column at 6, a row needs 7 fields.
        if (row.size() < needed || row[at[0]].empty() ||
            !ReadDegrees(row[at[3]], 90, airport.latitude) ||
            !ReadDegrees(row[at[4]], 180, airport.longitude)) {
            ++positions.skippedRows;
            continue;
        }
        airport.icao = row[at[0]];
        airport.name = row[at[1]];
        airport.country = row[at[2]];
        positions.airports.push_back(std::move(airport));
    }
    positions.Index();
    return true;
}

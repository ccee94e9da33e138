/*
 * Turns the text of the two CSV reference tables into vectors of airports and airlines. Each
 * loader parses the whole text, finds its columns by header name, then reads the data rows through
 * those positions, so column order and extra columns do not matter. The first fault throws, so a
 * caller never gets a partial list. The airline index holds pointers into a loaded vector instead
 * of copies, so that vector must outlive the index and must not be resized meanwhile.
 */
#include "tools/make_sample_sim/sample_data.h"

#include <charconv>
#include <stdexcept>

namespace {

// The column positions of a header row, by name; throws when one is missing.
std::vector<size_t> FindColumns(const std::vector<std::string>& header,
                                const std::vector<std::string>& names,
                                const std::string& fileName) {
    // Follows the order of names, not of the header: for the header "name,icao" and the names
    // icao, name the result is {1, 0}. The loaders rely on this when they write at[0], at[1] and
    // so on.
    std::vector<size_t> positions;
    for (const std::string& name : names) {
        // The header's size is no valid index, so it stands for "not found". Of two columns with
        // the same name the first is taken.
        size_t found = header.size();
        for (size_t i = 0; i < header.size(); ++i) {
            if (header[i] == name) {
                found = i;
                break;
            }
        }
        if (found == header.size()) {
            throw std::runtime_error(fileName + ": the header has no column \"" + name + "\"");
        }
        positions.push_back(found);
    }
    return positions;
}

// The result has at least one row, so the loaders may use rows[0] as the header unchecked.
std::vector<std::vector<std::string>> ParseOrThrow(std::string_view text,
                                                   const std::string& fileName) {
    std::vector<std::vector<std::string>> rows;
    std::string error;
    if (!ParseCsv(text, rows, error)) {
        throw std::runtime_error(fileName + ": " + error);
    }
    if (rows.empty()) {
        throw std::runtime_error(fileName + ": the file is empty");
    }
    return rows;
}

// The whole field must be a number: for "47.4N" parsing stops at the N, end falls short of the
// field's end and the call throws, as it does for an empty field. The limits themselves are
// allowed.
double ParseDegrees(const std::string& text, double limit, const std::string& where) {
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Written so that a NaN, which from_chars accepts, fails the range test too.
    if (error != std::errc() || end != text.data() + text.size() ||
        !(value >= -limit && value <= limit)) {
        throw std::runtime_error(where + ": \"" + text + "\" is not a position in degrees");
    }
    return value;
}

// An empty field counts as 0 feet, but "433.5" throws because integer parsing stops at the dot.
int ParseFeet(const std::string& text, const std::string& where) {
    if (text.empty()) {
        return 0;
    }
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < -2000 ||
        value > 30000) {
        throw std::runtime_error(where + ": \"" + text + "\" is not an elevation in feet");
    }
    return value;
}

}  // namespace

namespace {

// A row with more or fewer fields than the header is a damaged file, not a
// row to guess at.
void CheckFieldCount(const std::vector<std::string>& row, const std::vector<std::string>& header,
                     const std::string& where) {
    if (row.size() != header.size()) {
        throw std::runtime_error(where + ": " + std::to_string(row.size()) +
                                 " fields where the header has " + std::to_string(header.size()));
    }
}

}  // namespace

std::vector<SampleAirport> LoadAirports(std::string_view text, const std::string& fileName) {
    std::vector<std::vector<std::string>> rows = ParseOrThrow(text, fileName);
    const std::vector<size_t> at =
        FindColumns(rows[0],
                    {"icao", "name", "city", "state", "country", "region", "latitude", "longitude",
                     "elevation_ft", "size"},
                    fileName);
    std::vector<SampleAirport> airports;
    for (size_t r = 1; r < rows.size(); ++r) {
        const std::vector<std::string>& row = rows[r];
        // The header counts as row 1, so the first data row is reported as row 2.
        const std::string where = fileName + " row " + std::to_string(r + 1);
        // Must come before any field is read: the positions are below the header's size, so a
        // shorter row could be indexed past its end.
        CheckFieldCount(row, rows[0], where);
        SampleAirport airport;
        airport.icao = row[at[0]];
        airport.name = row[at[1]];
        airport.city = row[at[2]];
        airport.state = row[at[3]];
        airport.country = row[at[4]];
        airport.region = row[at[5]];
        airport.latitude = ParseDegrees(row[at[6]], 90, where);
        airport.longitude = ParseDegrees(row[at[7]], 180, where);
        airport.elevationFeet = ParseFeet(row[at[8]], where);
        // The match is exact, so "Large" gives false.
        airport.large = row[at[9]] == "large";
        if (airport.icao.empty() || airport.name.empty() || airport.country.empty() ||
            airport.region.empty()) {
            throw std::runtime_error(where + ": icao, name, country and region must be given");
        }
        airports.push_back(std::move(airport));
    }
    return airports;
}

std::vector<SampleAirline> LoadAirlines(std::string_view text, const std::string& fileName) {
    std::vector<std::vector<std::string>> rows = ParseOrThrow(text, fileName);
    const std::vector<size_t> at =
        FindColumns(rows[0], {"icao", "name", "callsign", "country"}, fileName);
    std::vector<SampleAirline> airlines;
    for (size_t r = 1; r < rows.size(); ++r) {
        const std::vector<std::string>& row = rows[r];
        const std::string where = fileName + " row " + std::to_string(r + 1);
        CheckFieldCount(row, rows[0], where);
        // The values fill SampleAirline in the order its fields are declared, so both must change
        // together.
        airlines.push_back({row[at[0]], row[at[1]], row[at[2]], row[at[3]]});
    }
    return airlines;
}

std::map<std::string, const SampleAirline*> IndexAirlines(
    const std::vector<SampleAirline>& airlines) {
    std::map<std::string, const SampleAirline*> index;
    // Must stay a reference: with a copy, the stored address would dangle after each pass.
    for (const SampleAirline& airline : airlines) {
        // emplace leaves an existing key alone, which is what keeps the first airline of a
        // repeated code.
        index.emplace(airline.icao, &airline);
    }
    return index;
}

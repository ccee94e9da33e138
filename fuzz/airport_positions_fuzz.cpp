// airports.csv: any bytes give an error or airports each with an ICAO id and
// a position on the globe, found by that id; and CSV written from any rows
// reads back as those rows.

#include <cmath>

#include "airports/airport_positions.h"
#include "core/csv.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = fuzz_support::AsText(data, size);
    AirportPositions positions;
    std::string error;
    if (ReadAirportPositions(text, "airports.csv", positions, error)) {
        for (const AirportPosition& airport : positions.airports) {
            FUZZ_CHECK(!airport.icao.empty());
            FUZZ_CHECK(std::fabs(airport.latitude) <= 90 && std::fabs(airport.longitude) <= 180);
            const AirportPosition* found = positions.Find(airport.icao);
            FUZZ_CHECK(found != nullptr && found->icao == airport.icao);
        }
    } else {
        FUZZ_CHECK(error.starts_with("airports.csv: "));
        FUZZ_CHECK(positions.airports.empty());
    }

    std::vector<std::vector<std::string>> rows;
    if (ParseCsv(text, rows, error)) {
        std::string written;
        for (const std::vector<std::string>& row : rows) {
            written += CsvLine(row);
        }
        std::vector<std::vector<std::string>> again;
        FUZZ_CHECK(ParseCsv(written, again, error));
        FUZZ_CHECK(again == rows);
    }
    return 0;
}

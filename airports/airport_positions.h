#pragma once

// Where the airports of the world are: the bundled airport data
// (share/velmora/airports.csv beside the program's bin/ folder), comma
// separated with a header naming at least the columns
//
//   icao,name,country,latitude,longitude
//
// in any order, among others. The airport directory holds no positions, so
// the coverage map places the traffic's airports by ICAO id from this file.

#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct AirportPosition {
    std::string icao;
    std::string name;
    std::string country;
    double latitude = 0;   // degrees north, -90 to 90
    double longitude = 0;  // degrees east, -180 to 180
};

struct AirportPositions {
    // In the file's order.
    std::vector<AirportPosition> airports;
    // Rows left out: too few fields, no ICAO id, or a position that is not
    // a number of degrees in range.
    int skippedRows = 0;

    const AirportPosition* Find(const std::string& icao) const;
    // Builds the index Find uses; Load calls it.
    void Index();

  private:
    std::unordered_map<std::string, size_t> byIcao_;
};

// The bundled file, found as the default rule files are.
std::filesystem::path DefaultAirportPositionsFile();

// False with a reason naming the file when it cannot be read, a quoted field
// never ends, or the header lacks a column; a damaged row is skipped and
// counted, never guessed at.
bool LoadAirportPositions(const std::filesystem::path& file, AirportPositions& positions,
                          std::string& error);

// The same for the file's bytes, read already; `name` names it in a reason.
bool ReadAirportPositions(std::string_view bytes, const std::string& name,
                          AirportPositions& positions, std::string& error);

#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The airport directory files of the simulator's AFD folder; the byte layout
// is in docs/formats.md.

struct AfdAirport {
    int32_t number = 0;  // the container number the name list refers to
    std::string icao;
    double latitude = 0;   // degrees, north positive
    double longitude = 0;  // degrees, east positive
    int32_t elevationFeet = 0;
};

enum class AfdLevel : uint8_t { Region = 1, Country = 2, State = 3, City = 4, Airport = 5 };

struct AfdNameEntry {
    AfdLevel level = AfdLevel::Region;
    int32_t number = 0;
    std::string name;
};

struct AfdFile {
    std::vector<AfdAirport> airports;
    std::vector<AfdNameEntry> names;
};

// The file's bytes.
std::string WriteAfdFile(const AfdFile& file);

// Parses a file's bytes; false with a one-line reason when they are not a
// valid directory file. Never reads outside `bytes`.
bool ReadAfdFile(std::string_view bytes, AfdFile& file, std::string& error);

#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The simulator's traffic file (SCENEDB\ATC\SCENERY\TRAFFIC.BGL) as the traffic
// tools write it; the byte layout is in docs/formats.md. The file keeps every
// detail of the text form (the '@' of an arrival, whether seconds were
// written, the F/R letter), so text -> file -> text gives the same bytes.

inline constexpr uint16_t kTrafficFormatVersion = 1;
inline constexpr size_t kMaxLegsPerPlan = 200;

struct TrafficFileAircraft {
    uint32_t number = 0;       // the n of the key AC#n
    uint16_t cruiseSpeed = 0;  // knots
    std::string title;
};

struct TrafficFileAirport {
    std::string icao;
    int32_t latitude = 0;   // hundredths of a minute of arc, north positive
    int32_t longitude = 0;  // hundredths of a minute of arc, east positive
    int32_t elevationFeet = 0;
};

enum class TrafficPeriodKind : uint8_t { Hours = 1, Week = 2 };

struct TrafficFileLeg {
    uint32_t departure = 0;  // seconds from the start of the period
    uint32_t arrival = 0;
    bool departureSeconds = false;  // whether the text gives seconds
    bool arrivalSeconds = false;
    bool arrivalAt = false;    // the arrival time carries a leading '@'
    char fixedOrRandom = 'F';  // 'F', 'R', 'f' or 'r', as written
    uint16_t flightLevel = 0;  // hundreds of feet
    uint32_t flightNumber = 0;
    uint32_t destination = 0;  // index into TrafficFile::airports
};

struct TrafficFilePlan {
    uint32_t aircraftNumber = 0;
    std::string tailNumber;
    uint8_t activityPercent = 100;
    TrafficPeriodKind periodKind = TrafficPeriodKind::Hours;
    uint8_t periodHours = 24;  // 1 to 24 for Hours, 168 for Week
    bool vfr = false;
    std::vector<TrafficFileLeg> legs;
};

struct TrafficFile {
    std::vector<TrafficFileAircraft> aircraft;
    std::vector<TrafficFileAirport> airports;
    std::vector<TrafficFilePlan> plans;
};

// Whether every field and every reference fits the format; false with a
// one-line reason otherwise. The reader applies the same rules, so whatever
// the writer accepts reads back.
bool CheckTrafficFile(const TrafficFile& file, std::string& error);

// The file's bytes; throws std::invalid_argument when CheckTrafficFile fails.
std::string WriteTrafficFile(const TrafficFile& file);

// Parses a file's bytes; false with a one-line reason when they are not a
// valid traffic file. Never reads outside `bytes`.
bool ReadTrafficFile(std::string_view bytes, TrafficFile& file, std::string& error);

// Whether the bytes begin with this format's mark: false for the simulator's
// own traffic file and anything else that was never written in this format.
bool HasTrafficFileMark(std::string_view bytes);

// Field rules shared with the text reader.
bool IsValidTrafficIcao(std::string_view icao);
uint32_t PeriodSeconds(TrafficPeriodKind kind, uint8_t hours);

/*
 * Turns a TrafficFile into the bytes of the binary traffic file and back. Both directions apply
 * the same checks: the writer to the finished structure before it puts out any bytes, the reader
 * to each record as it is parsed. Aircraft come first, then airports, then plans, and that order
 * matters because a leg names its destination by index into the airport table, which must be
 * complete when the plans are checked. Repeated keys and the aircraft keys of the plans are
 * checked last, over whole tables.
 */
#include "tools/formats/traffic_file.h"

#include <algorithm>
#include <limits>
#include <set>
#include <stdexcept>

#include "tools/formats/byte_io.h"

namespace {

constexpr FileHeaderLayout kHeader = {"VTRF", kTrafficFormatVersion, 24, "a traffic file"};
// The smallest sizes are the fixed fields plus one byte for each string, as none may be empty: 4 +
// 2 + 2 + 1 = 9 for an aircraft, 14 for an airport. They must follow the layout in
// WriteTrafficFile; too large a value would make ReadTrafficHeader refuse good files.
constexpr size_t kMinAircraftSize = 4 + 2 + 2 + 1;
constexpr size_t kMinAirportSize = 1 + 1 + 4 + 4 + 4;
// A leg has no variable part, so its 20 bytes let ReadPlanRecord tell from the leg count alone
// whether the legs fit. The smallest plan has 12 bytes before its legs and one leg, 32 in all.
constexpr size_t kLegSize = 4 + 4 + 1 + 1 + 2 + 4 + 4;
constexpr size_t kMinPlanSize = 4 + 1 + 1 + 1 + 1 + 1 + 1 + 2 + kLegSize;
// Positions are in hundredths of a minute of arc, so a degree is 60 * 100 = 6000 units and the
// latitude limit is 540000.
constexpr int32_t kMaxLatitude = 90 * 6000;
constexpr int32_t kMaxLongitude = 180 * 6000;
constexpr uint16_t kMaxFlightLevel = 999;
constexpr uint32_t kMaxFlightNumber = 999999999;

constexpr uint8_t kDepartureSeconds = 1;
constexpr uint8_t kArrivalSeconds = 2;
constexpr uint8_t kArrivalAt = 4;

bool CheckAircraft(const TrafficFileAircraft& aircraft, std::string& error) {
    if (aircraft.title.empty() || aircraft.title.size() > std::numeric_limits<uint16_t>::max()) {
        error = "title of " + std::to_string(aircraft.title.size()) + " bytes, expected 1 to 65535";
        return false;
    }
    if (HasLineBreakOrNul(aircraft.title)) {
        error = "title holds a NUL, CR or LF byte";
        return false;
    }
    return true;
}

bool CheckAirport(const TrafficFileAirport& airport, std::string& error) {
    if (!IsValidTrafficIcao(airport.icao)) {
        error = "ICAO id is not 1 to 8 printable bytes without blanks, quotes or commas";
        return false;
    }
    if (airport.latitude < -kMaxLatitude || airport.latitude > kMaxLatitude) {
        error = "latitude out of range";
        return false;
    }
    if (airport.longitude < -kMaxLongitude || airport.longitude > kMaxLongitude) {
        error = "longitude out of range";
        return false;
    }
    return true;
}

// Times count from 0, so in a 24-hour period 86399 is the last one accepted. The second test
// protects the text round trip: 23430 is 06:30:30, and written without seconds it would come back
// as 06:30.
bool CheckTime(uint32_t time, bool seconds, uint32_t periodSeconds, const char* what,
               std::string& error) {
    if (time >= periodSeconds) {
        error = std::string(what) + " time lies past the end of the period";
        return false;
    }
    if (!seconds && time % 60 != 0) {
        error = std::string(what) + " time has seconds but is marked as written without";
        return false;
    }
    return true;
}

// Takes the airport count and not the whole file, so that the reader can call it while plans are
// still coming in. The aircraft number is left to CheckTables.
bool CheckPlan(const TrafficFilePlan& plan, size_t airportCount, std::string& error) {
    if (plan.tailNumber.empty() || plan.tailNumber.size() > 255) {
        error = "tail number of " + std::to_string(plan.tailNumber.size()) +
                " bytes, expected 1 to 255";
        return false;
    }
    if (HasLineBreakOrNul(plan.tailNumber) || plan.tailNumber.find(',') != std::string::npos) {
        error = "tail number holds a comma, NUL, CR or LF byte";
        return false;
    }
    if (plan.activityPercent > 100) {
        error = "activity above 100%";
        return false;
    }
    // The period is the upper bound for the leg times, so it must be known before the loop. 0
    // means that the kind and the hours do not go together.
    uint32_t period = PeriodSeconds(plan.periodKind, plan.periodHours);
    if (period == 0) {
        error = "period is neither 1 to 24 hours nor a week";
        return false;
    }
    if (plan.legs.empty() || plan.legs.size() > kMaxLegsPerPlan) {
        error = std::to_string(plan.legs.size()) + " legs, expected 1 to 200";
        return false;
    }
    for (size_t i = 0; i < plan.legs.size(); ++i) {
        const TrafficFileLeg& leg = plan.legs[i];
        std::string reason;
        bool good = CheckTime(leg.departure, leg.departureSeconds, period, "departure", reason) &&
                    CheckTime(leg.arrival, leg.arrivalSeconds, period, "arrival", reason);
        if (good && std::string_view("FRfr").find(leg.fixedOrRandom) == std::string_view::npos) {
            reason = "F/R letter is neither F nor R";
            good = false;
        }
        if (good && leg.flightLevel > kMaxFlightLevel) {
            reason = "flight level above 999";
            good = false;
        }
        if (good && leg.flightNumber > kMaxFlightNumber) {
            reason = "flight number above 999999999";
            good = false;
        }
        // Indexes start at 0: with three airports 0 to 2 are good, and with an empty airport table
        // no leg can pass.
        if (good && leg.destination >= airportCount) {
            reason = "destination index " + std::to_string(leg.destination) +
                     " is past the airport table";
            good = false;
        }
        if (!good) {
            error = "leg " + std::to_string(i + 1) + ": " + reason;
            return false;
        }
    }
    return true;
}

// The references between the tables: unique keys, known aircraft.
bool CheckTables(const TrafficFile& file, std::string& error) {
    // Used twice: insert reports a number that is already there, and the plans further down look
    // up their aircraft in the same set.
    std::set<uint32_t> numbers;
    for (size_t i = 0; i < file.aircraft.size(); ++i) {
        if (!numbers.insert(file.aircraft[i].number).second) {
            error = "aircraft " + std::to_string(i + 1) + ": AC#" +
                    std::to_string(file.aircraft[i].number) + " appears twice";
            return false;
        }
    }
    std::set<std::string> icaos;
    for (size_t i = 0; i < file.airports.size(); ++i) {
        if (!icaos.insert(file.airports[i].icao).second) {
            error = "airport " + std::to_string(i + 1) + ": " + file.airports[i].icao +
                    " appears twice";
            return false;
        }
    }
    for (size_t i = 0; i < file.plans.size(); ++i) {
        if (numbers.count(file.plans[i].aircraftNumber) == 0) {
            error = "plan " + std::to_string(i + 1) + ": aircraft AC#" +
                    std::to_string(file.plans[i].aircraftNumber) + " is not in the file";
            return false;
        }
    }
    return true;
}

struct RecordCounts {
    uint32_t aircraft = 0;
    uint32_t airports = 0;
    uint32_t plans = 0;
};

bool ReadTrafficHeader(std::string_view bytes, ByteReader& in, RecordCounts& counts,
                       std::string& error) {
    if (!ReadFileHeaderStart(bytes, in, kHeader, error)) {
        return false;
    }
    // The results of these reads are not looked at, and the subtraction below would wrap for a
    // file shorter than the header; both rely on ReadFileHeaderStart to refuse such a file.
    in.ReadU32(counts.aircraft);
    in.ReadU32(counts.airports);
    in.ReadU32(counts.plans);
    // Counts no file of this size could hold are refused before anything is reserved.
    uint64_t smallest = uint64_t{counts.aircraft} * kMinAircraftSize +
                        uint64_t{counts.airports} * kMinAirportSize +
                        uint64_t{counts.plans} * kMinPlanSize;
    // One aircraft, one airport and one plan need at least 9 + 14 + 32 = 55 bytes after the
    // header. The sum is made in 64 bits, which even the largest 32-bit counts cannot overflow.
    if (smallest > bytes.size() - kHeader.size) {
        error = "header counts " + std::to_string(counts.aircraft) + " aircraft, " +
                std::to_string(counts.airports) + " airports and " + std::to_string(counts.plans) +
                " plans, more than the file can hold";
        return false;
    }
    return true;
}

// The record readers below read the fields of one record and refuse what the
// fields alone show to be wrong, saying it as the rest of a message that
// begins with the record's place; the checks the writer applies come after.
constexpr const char* kRunsPastTheEnd = " runs past the end of the file";

bool ReadAircraftRecord(ByteReader& in, TrafficFileAircraft& aircraft, std::string& problem) {
    uint16_t titleLength = 0;
    if (!in.ReadU32(aircraft.number) || !in.ReadU16(aircraft.cruiseSpeed) ||
        !in.ReadU16(titleLength) || !in.ReadBytes(titleLength, aircraft.title)) {
        problem = kRunsPastTheEnd;
        return false;
    }
    return true;
}

bool ReadAirportRecord(ByteReader& in, TrafficFileAirport& airport, std::string& problem) {
    uint8_t icaoLength = 0;
    if (!in.ReadU8(icaoLength) || !in.ReadBytes(icaoLength, airport.icao) ||
        !in.ReadI32(airport.latitude) || !in.ReadI32(airport.longitude) ||
        !in.ReadI32(airport.elevationFeet)) {
        problem = kRunsPastTheEnd;
        return false;
    }
    return true;
}

bool ReadPlanRecord(ByteReader& in, TrafficFilePlan& plan, std::string& problem) {
    uint8_t tailLength = 0;
    uint8_t kind = 0;
    uint8_t rules = 0;
    uint16_t legCount = 0;
    if (!in.ReadU32(plan.aircraftNumber) || !in.ReadU8(tailLength) ||
        !in.ReadBytes(tailLength, plan.tailNumber) || !in.ReadU8(plan.activityPercent) ||
        !in.ReadU8(kind) || !in.ReadU8(plan.periodHours) || !in.ReadU8(rules) ||
        !in.ReadU16(legCount)) {
        problem = kRunsPastTheEnd;
        return false;
    }
    // The enum's underlying type is uint8_t, so it can hold an unknown kind. Such a value is
    // carried on until CheckPlan refuses it, because PeriodSeconds returns 0 for it.
    plan.periodKind = static_cast<TrafficPeriodKind>(kind);
    // Refused here because `vfr` is a bool: after the conversion a 2 would look like a 0, and
    // CheckPlan could not notice it.
    if (rules > 1) {
        problem = ": flight rules " + std::to_string(rules) + ", expected 0 (IFR) or 1 (VFR)";
        return false;
    }
    plan.vfr = rules == 1;
    // Tested before the resize, so that a wrong count cannot make the vector grow past what the
    // file holds. With 50 bytes left, 50 / 20 allows two legs. A count of 0 passes here and is
    // refused by CheckPlan.
    if (legCount > kMaxLegsPerPlan || legCount > in.remaining() / kLegSize) {
        problem =
            ": " + std::to_string(legCount) + " legs run past the end of the file or above 200";
        return false;
    }
    plan.legs.resize(legCount);
    for (TrafficFileLeg& leg : plan.legs) {
        uint8_t flags = 0;
        uint8_t letter = 0;
        // The size was checked above, so these reads cannot fail.
        in.ReadU32(leg.departure);
        in.ReadU32(leg.arrival);
        in.ReadU8(flags);
        in.ReadU8(letter);
        in.ReadU16(leg.flightLevel);
        in.ReadU32(leg.flightNumber);
        in.ReadU32(leg.destination);
        // The known bits add up to 7, so a value of 8 or more has a bit with no field to go into,
        // which would be lost when the file is written again.
        if (flags & ~(kDepartureSeconds | kArrivalSeconds | kArrivalAt)) {
            problem = ": unknown leg flags " + std::to_string(flags);
            return false;
        }
        leg.departureSeconds = flags & kDepartureSeconds;
        leg.arrivalSeconds = flags & kArrivalSeconds;
        leg.arrivalAt = flags & kArrivalAt;
        leg.fixedOrRandom = static_cast<char>(letter);
    }
    return true;
}

// `count` records of one kind, each read by `readRecord` and then held to
// `check`; a failure is named by the record's number and offset.
template <typename Record, typename ReadRecord, typename CheckRecord>
bool ReadRecords(ByteReader& in, const char* what, uint32_t count, ReadRecord readRecord,
                 CheckRecord check, std::vector<Record>& records, std::string& error) {
    // ReadTrafficHeader has held the counts against the file size by now, so a false count cannot
    // reserve more records than the file has room for.
    records.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const size_t offset = in.offset();
        Record record;
        std::string problem;
        if (!readRecord(in, record, problem)) {
            error = RecordPlace(what, i, count, offset) + problem;
            return false;
        }
        // The record readers begin their problem text with a space or a colon of their own; the
        // checkers do not, so the separator is added only here.
        if (!check(record, problem)) {
            error = RecordPlace(what, i, count, offset) + ": " + problem;
            return false;
        }
        records.push_back(std::move(record));
    }
    return true;
}

}  // namespace

// An id stands without quotes between commas in the text files, so a comma in it would end the
// field early. Bytes from 0x7F up are refused too, which leaves plain ASCII.
bool IsValidTrafficIcao(std::string_view icao) {
    if (icao.empty() || icao.size() > 8) {
        return false;
    }
    return std::all_of(icao.begin(), icao.end(), [](char c) {
        auto byte = static_cast<unsigned char>(c);
        return byte > 0x20 && byte < 0x7F && c != '"' && c != ',';
    });
}

// Returns 0 for a pair that does not match, so callers need no separate error. 24 hours give 86400
// seconds and a week 604800; a week must carry exactly 168 hours.
uint32_t PeriodSeconds(TrafficPeriodKind kind, uint8_t hours) {
    if (kind == TrafficPeriodKind::Hours && hours >= 1 && hours <= 24) {
        return hours * 3600u;
    }
    if (kind == TrafficPeriodKind::Week && hours == 168) {
        return 168 * 3600u;
    }
    return 0;
}

bool CheckTrafficFile(const TrafficFile& file, std::string& error) {
    constexpr size_t kMaxCount = std::numeric_limits<uint32_t>::max();
    if (file.aircraft.size() > kMaxCount || file.airports.size() > kMaxCount ||
        file.plans.size() > kMaxCount) {
        error = "too many records";
        return false;
    }
    std::string reason;
    for (size_t i = 0; i < file.aircraft.size(); ++i) {
        if (!CheckAircraft(file.aircraft[i], reason)) {
            error = "aircraft " + std::to_string(i + 1) + ": " + reason;
            return false;
        }
    }
    for (size_t i = 0; i < file.airports.size(); ++i) {
        if (!CheckAirport(file.airports[i], reason)) {
            error = "airport " + std::to_string(i + 1) + ": " + reason;
            return false;
        }
    }
    for (size_t i = 0; i < file.plans.size(); ++i) {
        if (!CheckPlan(file.plans[i], file.airports.size(), reason)) {
            error = "plan " + std::to_string(i + 1) + ": " + reason;
            return false;
        }
    }
    return CheckTables(file, error);
}

std::string WriteTrafficFile(const TrafficFile& file) {
    std::string error;
    // Must come first because the casts below narrow: titles up to 65535 bytes, ids up to 8, tail
    // numbers up to 255 and up to 200 legs fit their length fields only once these checks have
    // passed. A failure throws before any output is made.
    if (!CheckTrafficFile(file, error)) {
        throw std::invalid_argument(error);
    }
    ByteWriter out;
    WriteFileHeaderStart(out, kHeader);
    out.WriteU32(static_cast<uint32_t>(file.aircraft.size()));
    out.WriteU32(static_cast<uint32_t>(file.airports.size()));
    out.WriteU32(static_cast<uint32_t>(file.plans.size()));
    for (const TrafficFileAircraft& aircraft : file.aircraft) {
        out.WriteU32(aircraft.number);
        out.WriteU16(aircraft.cruiseSpeed);
        out.WriteU16(static_cast<uint16_t>(aircraft.title.size()));
        out.WriteBytes(aircraft.title);
    }
    for (const TrafficFileAirport& airport : file.airports) {
        out.WriteU8(static_cast<uint8_t>(airport.icao.size()));
        out.WriteBytes(airport.icao);
        out.WriteI32(airport.latitude);
        out.WriteI32(airport.longitude);
        out.WriteI32(airport.elevationFeet);
    }
    for (const TrafficFilePlan& plan : file.plans) {
        out.WriteU32(plan.aircraftNumber);
        out.WriteU8(static_cast<uint8_t>(plan.tailNumber.size()));
        out.WriteBytes(plan.tailNumber);
        out.WriteU8(plan.activityPercent);
        out.WriteU8(static_cast<uint8_t>(plan.periodKind));
        out.WriteU8(plan.periodHours);
        out.WriteU8(plan.vfr ? 1 : 0);
        out.WriteU16(static_cast<uint16_t>(plan.legs.size()));
        for (const TrafficFileLeg& leg : plan.legs) {
            out.WriteU32(leg.departure);
            out.WriteU32(leg.arrival);
            // With a departure of 06:30 and an arrival of @08:45:10 the byte is 2 + 4 = 6.
            out.WriteU8(static_cast<uint8_t>((leg.departureSeconds ? kDepartureSeconds : 0) |
                                             (leg.arrivalSeconds ? kArrivalSeconds : 0) |
                                             (leg.arrivalAt ? kArrivalAt : 0)));
            out.WriteU8(static_cast<uint8_t>(leg.fixedOrRandom));
            out.WriteU16(leg.flightLevel);
            out.WriteU32(leg.flightNumber);
            out.WriteU32(leg.destination);
        }
    }
    return FinishFile(out);
}

bool ReadTrafficFile(std::string_view bytes, TrafficFile& file, std::string& error) {
    ByteReader in(bytes);
    RecordCounts counts;
    TrafficFile result;
    // Captures `result` by reference, so the airport count is taken when a plan is checked, after
    // the airports are in. A copy made here would hold an empty table and every plan would be
    // refused.
    const auto checkPlan = [&result](const TrafficFilePlan& plan, std::string& reason) {
        return CheckPlan(plan, result.airports.size(), reason);
    };
    if (!ReadTrafficHeader(bytes, in, counts, error) ||
        !ReadRecords(in, "aircraft", counts.aircraft, ReadAircraftRecord, CheckAircraft,
                     result.aircraft, error) ||
        !ReadRecords(in, "airport", counts.airports, ReadAirportRecord, CheckAirport,
                     result.airports, error) ||
        !ReadRecords(in, "plan", counts.plans, ReadPlanRecord, checkPlan, result.plans, error)) {
        return false;
    }
    if (!in.AtEnd()) {
        error = std::to_string(in.remaining()) + " unexpected bytes after the last record";
        return false;
    }
    if (!CheckTables(result, error)) {
        return false;
    }
    // Moved only after the last check, so the caller's `file` keeps its old contents on failure.
    file = std::move(result);
    return true;
}

// substr cuts to what is there, so input shorter than the mark, even empty input, compares unequal
// and gives false. The version and the rest of the header are not looked at.
bool HasTrafficFileMark(std::string_view bytes) {
    return bytes.substr(0, kHeader.mark.size()) == kHeader.mark;
}

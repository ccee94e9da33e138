/*
 * Turns the three comma-separated traffic text files, aircraft, airports and flight plans, into
 * the bytes of one binary traffic file, and turns such bytes back into text. A Compiler reads the
 * texts line by line and collects records in one TrafficFile, reporting bad lines by file name and
 * line number. Aircraft and airports have to be read before plans, because a plan looks up its
 * aircraft key and its destinations in the maps those passes fill. Bytes are written only when no
 * error was reported. The text helpers mirror the parsers, so the units and spellings of each pair
 * must change together.
 */
#include "tools/formats/traffic_compiler.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string_view>

#include "simulator/ascii_text.h"
#include "simulator/traffic_file_names.h"
#include "tools/formats/byte_io.h"
#include "tools/formats/traffic_file.h"

namespace {

// Aircraft key, tail number, activity, period and flight rules, in that order.
constexpr size_t kPlanFields = 5;
// Departure, arrival, flight level, F or R, flight number and destination, in that order; ReadLeg
// indexes them by position.
constexpr size_t kLegFields = 6;

// The number of comma-separated fields, known before any is split off, so
// that a line of a million commas costs no table of a million fields.
size_t FieldCount(std::string_view line) {
    // Gives the same count as the size of SplitFields for the same line: "a,,b" has two commas and
    // so three fields.
    return static_cast<size_t>(std::count(line.begin(), line.end(), ',')) + 1;
}

// Cuts at each comma and keeps empty fields, so "a,,b" gives "a", "" and "b". Quotes have no
// meaning here, which is why aircraft lines, whose titles may hold commas, are not split this way.
// The views point into `line` and must not outlive its text.
std::vector<std::string_view> SplitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    size_t start = 0;
    while (true) {
        size_t comma = line.find(',', start);
        if (comma == std::string_view::npos) {
            fields.push_back(line.substr(start));
            return fields;
        }
        fields.push_back(line.substr(start, comma - start));
        start = comma + 1;
    }
}

// Refuses empty text as well as signs and blanks, so the number parsers built on it need no empty
// check of their own.
bool IsDigits(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

// 1 to `maxDigits` decimal digits whose value is at most `max`.
bool ParseNumber(std::string_view text, size_t maxDigits, uint64_t max, uint64_t& value) {
    // The length limit comes before the arithmetic: callers pass at most 10 digits, which cannot
    // overflow 64 bits. It counts leading zeros too, so "0050" fails where 3 digits are allowed.
    if (!IsDigits(text) || text.size() > maxDigits) {
        return false;
    }
    value = 0;
    for (char c : text) {
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    // When the number is too large, `value` has already been overwritten; callers must go by the
    // result.
    return value <= max;
}

std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// AC# and a number without leading zeros, so that one number has one key.
bool ParseAircraftKey(std::string_view key, uint32_t& number) {
    if (key.substr(0, 3) != "AC#") {
        return false;
    }
    std::string_view digits = key.substr(3);
    uint64_t value = 0;
    // "AC#0" passes but "AC#07" does not. Ten digits can still exceed 32 bits, as in 9999999999,
    // and the maximum refuses those before the narrowing cast.
    if (!ParseNumber(digits, 10, 0xFFFFFFFFu, value) || (digits.size() > 1 && digits[0] == '0')) {
        return false;
    }
    number = static_cast<uint32_t>(value);
    return true;
}

// N47* 26.98' or W122* 18.56', in hundredths of a minute of arc.
bool ParseCoordinate(std::string_view text, char positive, char negative, size_t maxDegreeDigits,
                     int32_t maxValue, int32_t& value) {
    // Also guarantees that a star found below is at position 1 or later, so `star - 1` cannot wrap
    // around.
    if (text.empty() || (text[0] != positive && text[0] != negative)) {
        return false;
    }
    size_t star = text.find('*');
    if (star == std::string_view::npos) {
        return false;
    }
    std::string_view degrees = text.substr(1, star - 1);
    std::string_view rest = text.substr(star + 1);
    uint64_t deg = 0;
    uint64_t minutes = 0;
    uint64_t hundredths = 0;
    // After the star exactly seven characters must follow, as in " 26.98'": blank, two digits of
    // minutes, point, two digits of hundredths, apostrophe. The size test has to come before the
    // indexing.
    if (!ParseNumber(degrees, maxDegreeDigits, 180, deg) || rest.size() != 7 || rest[0] != ' ' ||
        rest[3] != '.' || rest[6] != '\'' || !ParseNumber(rest.substr(1, 2), 2, 59, minutes) ||
        !ParseNumber(rest.substr(4, 2), 2, 99, hundredths)) {
        return false;
    }
    // A degree has 60 * 100 = 6000 hundredths of a minute, so N47* 26.98' becomes 47 * 6000 + 26 *
    // 100 + 98 = 284698. Comparing the total, not the degrees alone, accepts N90* 00.00' (540000)
    // and refuses N90* 00.01'.
    uint64_t total = deg * 6000 + minutes * 100 + hundredths;
    if (total > static_cast<uint64_t>(maxValue)) {
        return false;
    }
    value = static_cast<int32_t>(total) * (text[0] == negative ? -1 : 1);
    return true;
}

// Whole feet over the full int32_t range, with an optional minus but no plus. The negative side
// allows one more, 2147483648, and the sign is applied in 64 bits because that magnitude does not
// fit a positive int32_t. A lone "-" fails, as no digits are left.
bool ParseElevation(std::string_view text, int32_t& value) {
    bool negative = !text.empty() && text[0] == '-';
    uint64_t magnitude = 0;
    if (!ParseNumber(negative ? text.substr(1) : text, 10, negative ? 2147483648u : 2147483647u,
                     magnitude)) {
        return false;
    }
    value = static_cast<int32_t>(negative ? -static_cast<int64_t>(magnitude)
                                          : static_cast<int64_t>(magnitude));
    return true;
}

// Accepts WEEK, stored as 7 * 24 = 168 hours, or one or two digits followed by HR, from 1 to 24.
// The minimum length of 3 leaves at least one digit before the unit and keeps `size() - 2` from
// wrapping.
bool ParsePeriod(std::string_view text, TrafficPeriodKind& kind, uint8_t& hours) {
    if (EqualsIgnoringAsciiCase(text, "WEEK")) {
        kind = TrafficPeriodKind::Week;
        hours = 168;
        return true;
    }
    uint64_t value = 0;
    if (text.size() < 3 || !EqualsIgnoringAsciiCase(text.substr(text.size() - 2), "HR") ||
        !ParseNumber(text.substr(0, text.size() - 2), 2, 24, value) || value == 0) {
        return false;
    }
    kind = TrafficPeriodKind::Hours;
    hours = static_cast<uint8_t>(value);
    return true;
}

// The counterpart of ParsePeriod. The unit is spelled "Hr" for 24 hours and "HR" otherwise;
// ParsePeriod takes both because it compares without regard to case.
std::string PeriodText(TrafficPeriodKind kind, uint8_t hours) {
    if (kind == TrafficPeriodKind::Week) {
        return "WEEK";
    }
    return hours == 24 ? "24Hr" : std::to_string(hours) + "HR";
}

std::string PeriodName(TrafficPeriodKind kind, uint8_t hours) {
    return kind == TrafficPeriodKind::Week ? std::string("week")
                                           : std::to_string(hours) + "-hour period";
}

// A parsed time as seconds from the start of the period, plus the two details of its spelling that
// the number cannot carry: whether seconds were written and whether an @ stood in front. TimeText
// needs both to give the same form back.
struct TimeField {
    uint32_t seconds = 0;
    bool withSeconds = false;
    bool at = false;
};

// [@][d/]h:mm[:ss] or [@][d/]hh:mm[:ss]; the day only, and always, under a WEEK period.
bool ParseTime(std::string_view text, const char* what, bool allowAt, TrafficPeriodKind kind,
               uint8_t hours, TimeField& time, std::string& reason) {
    std::string_view rest = text;
    bool week = kind == TrafficPeriodKind::Week;
    std::string shape = week ? "d/hh:mm or d/hh:mm:ss" : "hh:mm or hh:mm:ss";
    if (allowAt) {
        shape = shape + ", optionally after @";
    }
    // Quotes the whole field rather than `rest`, which may have lost its @ and day by then.
    // Returning false lets each check leave with a single statement.
    auto fail = [&](const std::string& why) {
        reason = std::string(what) + " time " + Quoted(text) + " " + why;
        return false;
    };
    // Where @ is not allowed it stays in `rest` and later fails the digit check.
    time.at = allowAt && !rest.empty() && rest[0] == '@';
    if (time.at) {
        rest.remove_prefix(1);
    }
    uint64_t day = 0;
    if (week) {
        // Only a WEEK period looks for the slash. In other periods "1/08:00" keeps "1/08" as its
        // hour part, which is not all digits and is refused.
        size_t slash = rest.find('/');
        if (slash == std::string_view::npos || !ParseNumber(rest.substr(0, slash), 1, 9, day)) {
            return fail("is not " + shape);
        }
        rest.remove_prefix(slash + 1);
    }
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (size_t colon; (colon = rest.find(':', start)) != std::string_view::npos;
         start = colon + 1) {
        parts.push_back(rest.substr(start, colon - start));
    }
    // The loop adds only parts that end at a colon, so the last one is added here. "8:30:"
    // therefore has an empty third part and is refused, not read as 8:30.
    parts.push_back(rest.substr(start));
    uint64_t hour = 0;
    uint64_t minute = 0;
    uint64_t second = 0;
    // Checks the shape only: the hour may have one digit, minutes and seconds need two. Values up
    // to 99 pass, so "25:00" is reported below as an invalid time and "25:0" here as the wrong
    // shape.
    if (parts.size() < 2 || parts.size() > 3 || !ParseNumber(parts[0], 2, 99, hour) ||
        parts[1].size() != 2 || !ParseNumber(parts[1], 2, 99, minute) ||
        (parts.size() == 3 && (parts[2].size() != 2 || !ParseNumber(parts[2], 2, 99, second)))) {
        return fail("is not " + shape);
    }
    if (day > 6 || hour > 23 || minute > 59 || second > 59) {
        return fail("is not a valid time");
    }
    // The period's end is exclusive: under 4HR, 03:59:59 passes and 04:00 does not. With 24 hours
    // this cannot trigger, since the hour is at most 23 by now.
    if (!week && hour >= hours) {
        return fail("lies past the end of the " + PeriodName(kind, hours));
    }
    time.withSeconds = parts.size() == 3;
    // "2/08:30" gives 2 * 86400 + 8 * 3600 + 30 * 60 = 203400. Outside a WEEK period `day` is
    // still 0. The largest result is 604799, for 6/23:59:59.
    time.seconds = static_cast<uint32_t>(day * 86400 + hour * 3600 + minute * 60 + second);
    return true;
}

// Needs a value below 100; a larger one would give a first character that is not a digit.
std::string TwoDigits(uint32_t value) {
    return std::string(1, static_cast<char>('0' + value / 10)) +
           static_cast<char>('0' + value % 10);
}

// The counterpart of ParseTime: 203400 under WEEK becomes "2/08:30". The day is taken off first so
// that the hour stays within two digits. Without `withSeconds` a remainder below a minute is
// dropped, so the flag must be set whenever there is one.
std::string TimeText(uint32_t seconds, bool withSeconds, bool at, TrafficPeriodKind kind) {
    std::string text = at ? "@" : "";
    if (kind == TrafficPeriodKind::Week) {
        text += std::to_string(seconds / 86400) + "/";
        seconds %= 86400;
    }
    text += TwoDigits(seconds / 3600) + ":" + TwoDigits(seconds / 60 % 60);
    if (withSeconds) {
        text += ":" + TwoDigits(seconds % 60);
    }
    return text;
}

// The counterpart of ParseCoordinate: -733856 with E and W gives 733856 / 6000 = 122 degrees, and
// the remaining 1856 gives 18 minutes and 56 hundredths, so W122* 18.56'. Zero takes the positive
// letter. Negating in 64 bits keeps the lowest int32_t value from overflowing.
std::string CoordinateText(int32_t value, char positive, char negative) {
    uint32_t magnitude = static_cast<uint32_t>(value < 0 ? -static_cast<int64_t>(value) : value);
    return std::string(1, value < 0 ? negative : positive) + std::to_string(magnitude / 6000) +
           "* " + TwoDigits(magnitude % 6000 / 100) + "." + TwoDigits(magnitude % 100) + "'";
}

std::string AircraftKeyText(uint32_t number) {
    return "AC#" + std::to_string(number);
}

// Collects the records of all three texts and the maps that tie them together. It keeps a
// reference to the caller's error list, which must outlive it and start empty, because Report
// compares the list's size with the limit.
class Compiler {
  public:
    explicit Compiler(std::vector<std::string>& errors) : errors_(errors) {}

    void ReadAircraft(std::string_view text) { ReadLines(text, &Compiler::ReadAircraftLine); }
    void ReadAirports(std::string_view text) { ReadLines(text, &Compiler::ReadAirportLine); }
    void ReadPlans(std::string_view text) { ReadLines(text, &Compiler::ReadPlanLine); }

    // Complete only while the error list is empty, since a line with an error adds no record.
    TrafficFile& file() { return file_; }

  private:
    // Hands every line but the empty ones to `readLine`, without its line end
    // (LF, CR LF or a lone CR, as the program's own readers take them), with
    // its number in the file; a last line without a line end counts too.
    // Lines are taken one at a time: a file of nothing but line ends costs no
    // table of its lines.
    void ReadLines(std::string_view text, void (Compiler::*readLine)(std::string_view, size_t)) {
        size_t n = 0;
        for (size_t start = 0; start < text.size() && !stopped_;) {
            // Without a further line end find_first_of gives npos, which min turns into the end of
            // the text.
            const size_t end = std::min(text.find_first_of("\r\n", start), text.size());
            const std::string_view line = text.substr(start, end - start);
            ++n;
            if (!line.empty()) {
                (this->*readLine)(line, n);
            }
            start = end + 1;
            // Takes CR LF as one line end. Otherwise the LF would count as an empty line of its
            // own and the reported line numbers would run ahead.
            if (end < text.size() && text[end] == '\r' && start < text.size() &&
                text[start] == '\n') {
                ++start;
            }
        }
    }

    // Adds one message per bad line, as the line readers return right after calling it. Once the
    // list is full, the next bad line adds a closing message in place of its own, so the list
    // holds at most kMaxCompileErrors + 1 entries. `stopped_` then ends the current pass and keeps
    // later passes from reading a line.
    void Report(const char* fileName, size_t line, const std::string& what) {
        if (errors_.size() == kMaxCompileErrors) {
            errors_.push_back(std::string(fileName) + " line " + std::to_string(line) +
                              ": more than " + std::to_string(kMaxCompileErrors) +
                              " bad lines, the rest is not checked");
            stopped_ = true;
            return;
        }
        errors_.push_back(std::string(fileName) + " line " + std::to_string(line) + ": " + what);
    }

    // Looks for the first two commas only and takes the rest as the title, so a title may itself
    // hold commas.
    void ReadAircraftLine(std::string_view line, size_t n) {
        size_t first = line.find(',');
        size_t second = first == std::string_view::npos ? first : line.find(',', first + 1);
        if (second == std::string_view::npos) {
            Report(kAircraftFileName, n, "expected AC#<number>,<cruise speed>,\"<title>\"");
            return;
        }
        std::string_view key = line.substr(0, first);
        std::string_view speed = line.substr(first + 1, second - first - 1);
        std::string_view quoted = line.substr(second + 1);
        TrafficFileAircraft aircraft;
        if (!ParseAircraftKey(key, aircraft.number)) {
            Report(kAircraftFileName, n,
                   "key " + Quoted(key) + " is not AC# and a number without leading zeros");
            return;
        }
        // The key is recorded before speed and title are checked, so plans that use an aircraft
        // with a bad speed raise no second error. If the key exists, emplace changes nothing and
        // `known` points to the earlier entry with its line number.
        auto [known, inserted] = keyLines_.emplace(std::string(key), n);
        if (!inserted) {
            Report(
                kAircraftFileName, n,
                std::string(key) + " is already defined on line " + std::to_string(known->second));
            return;
        }
        uint64_t knots = 0;
        if (!ParseNumber(speed, 5, 65535, knots)) {
            Report(kAircraftFileName, n,
                   "cruise speed " + Quoted(speed) + " is not a number from 0 to 65535");
            return;
        }
        aircraft.cruiseSpeed = static_cast<uint16_t>(knots);
        // The length test keeps a single quote character from serving as both the opening and the
        // closing one. Only the outer pair is removed below; quotes inside the title stay.
        if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') {
            Report(kAircraftFileName, n,
                   "the title must follow the second comma in double quotes and end the line");
            return;
        }
        aircraft.title = std::string(quoted.substr(1, quoted.size() - 2));
        if (aircraft.title.empty()) {
            Report(kAircraftFileName, n, "the title is empty");
            return;
        }
        if (aircraft.title.size() > 65535 || HasLineBreakOrNul(aircraft.title)) {
            Report(kAircraftFileName, n,
                   "the title is longer than 65535 bytes or holds a NUL or CR byte");
            return;
        }
        file_.aircraft.push_back(std::move(aircraft));
    }

    void ReadAirportLine(std::string_view line, size_t n) {
        // A line with the wrong number of fields is refused before SplitFields allocates anything
        // for it.
        if (const size_t count = FieldCount(line); count != 4) {
            Report(kAirportsFileName, n,
                   "expected ICAO,latitude,longitude,elevation (like KSEA,N47* 26.98',W122* "
                   "18.56',433), found " +
                       std::to_string(count) + " fields");
            return;
        }
        std::vector<std::string_view> fields = SplitFields(line);
        TrafficFileAirport airport;
        airport.icao = std::string(fields[0]);
        if (!IsValidTrafficIcao(airport.icao)) {
            Report(kAirportsFileName, n,
                   "ICAO id " + Quoted(fields[0]) +
                       " is not 1 to 8 printable characters without blanks or quotes");
            return;
        }
        // A later bad line shifts the indexes, but then nothing is compiled anyway.
        if (!airportIndex_.emplace(airport.icao, file_.airports.size()).second) {
            Report(kAirportsFileName, n,
                   airport.icao + " is already defined on line " +
                       std::to_string(airportLines_[airport.icao]));
            return;
        }
        // Set for every id that airportIndex_ accepts, so the duplicate message above finds a real
        // line number and not a 0 newly inserted by operator[].
        airportLines_[airport.icao] = n;
        // From here on the id is known, so plans that fly there raise no second error.
        if (!ParseCoordinate(fields[1], 'N', 'S', 2, 90 * 6000, airport.latitude)) {
            Report(kAirportsFileName, n,
                   "latitude " + Quoted(fields[1]) + " is not like N47* 26.98'");
            return;
        }
        if (!ParseCoordinate(fields[2], 'E', 'W', 3, 180 * 6000, airport.longitude)) {
            Report(kAirportsFileName, n,
                   "longitude " + Quoted(fields[2]) + " is not like W122* 18.56'");
            return;
        }
        if (!ParseElevation(fields[3], airport.elevationFeet)) {
            Report(kAirportsFileName, n,
                   "elevation " + Quoted(fields[3]) + " is not a whole number of feet");
            return;
        }
        // Appended only after all checks, at the position airportIndex_ recorded for it as long as
        // no earlier airport line failed.
        file_.airports.push_back(std::move(airport));
    }

    void ReadPlanLine(std::string_view line, size_t n) {
        const size_t count = FieldCount(line);
        // A plan needs at least one leg, so 11, 17 or 23 fields fit and 5 or 12 do not. The first
        // test also keeps the unsigned subtraction in the second from wrapping.
        if (count < kPlanFields + kLegFields || (count - kPlanFields) % kLegFields != 0) {
            Report(kFlightPlansFileName, n,
                   "expected 5 plan fields and 6 fields per leg, found " + std::to_string(count) +
                       " fields");
            return;
        }
        size_t legCount = (count - kPlanFields) / kLegFields;
        if (legCount > kMaxLegsPerPlan) {
            Report(kFlightPlansFileName, n,
                   std::to_string(legCount) + " legs, a plan has at most 200");
            return;
        }
        std::vector<std::string_view> fields = SplitFields(line);
        TrafficFilePlan plan;
        std::string_view key = fields[0];
        // Comparing the text is enough, because ParseAircraftKey lets a number have one spelling
        // only.
        auto aircraft = keyLines_.find(std::string(key));
        if (aircraft == keyLines_.end()) {
            Report(kFlightPlansFileName, n,
                   "aircraft " + std::string(key) + " is not in " + kAircraftFileName);
            return;
        }
        // The result can be ignored: a key gets into keyLines_ only after this same parse
        // succeeded.
        ParseAircraftKey(key, plan.aircraftNumber);
        plan.tailNumber = std::string(fields[1]);
        if (plan.tailNumber.empty() || plan.tailNumber.size() > 255 ||
            HasLineBreakOrNul(plan.tailNumber)) {
            Report(kFlightPlansFileName, n,
                   "tail number " + Quoted(fields[1]) + " is not 1 to 255 characters");
            return;
        }
        std::string_view activity = fields[2];
        uint64_t percent = 0;
        if (activity.empty() || activity.back() != '%' ||
            !ParseNumber(activity.substr(0, activity.size() - 1), 3, 100, percent)) {
            Report(kFlightPlansFileName, n,
                   "activity " + Quoted(activity) + " is not a percentage from 0% to 100%");
            return;
        }
        plan.activityPercent = static_cast<uint8_t>(percent);
        // Must come before the legs, whose times are read according to this period's kind and
        // length.
        if (!ParsePeriod(fields[3], plan.periodKind, plan.periodHours)) {
            Report(kFlightPlansFileName, n,
                   "period " + Quoted(fields[3]) + " is not 24Hr, WEEK or 1HR to 23HR");
            return;
        }
        if (EqualsIgnoringAsciiCase(fields[4], "IFR") ||
            EqualsIgnoringAsciiCase(fields[4], "VFR")) {
            plan.vfr = EqualsIgnoringAsciiCase(fields[4], "VFR");
        } else {
            Report(kFlightPlansFileName, n,
                   "flight rules " + Quoted(fields[4]) + " are not IFR or VFR");
            return;
        }
        // Stops at the first bad leg, so a plan line gives one message however many legs are
        // wrong.
        for (size_t leg = 0; leg < legCount; ++leg) {
            std::string reason;
            // Passes the first of the leg's six fields: leg 0 starts at field 5, leg 1 at field
            // 11. The field count checked above guarantees that all six exist.
            if (!ReadLeg(&fields[kPlanFields + leg * kLegFields], plan, reason)) {
                Report(kFlightPlansFileName, n, "leg " + std::to_string(leg + 1) + ": " + reason);
                return;
            }
        }
        file_.plans.push_back(std::move(plan));
    }

    // Reads the six fields starting at `field` and appends a leg to `plan` only if all are good;
    // otherwise it sets `reason`, to which the caller adds the leg number. Departure and arrival
    // are each checked against the period but not against each other.
    bool ReadLeg(const std::string_view* field, TrafficFilePlan& plan, std::string& reason) {
        TrafficFileLeg leg;
        TimeField departure;
        TimeField arrival;
        if (!ParseTime(field[0], "departure", false, plan.periodKind, plan.periodHours, departure,
                       reason) ||
            !ParseTime(field[1], "arrival", true, plan.periodKind, plan.periodHours, arrival,
                       reason)) {
            return false;
        }
        leg.departure = departure.seconds;
        leg.departureSeconds = departure.withSeconds;
        leg.arrival = arrival.seconds;
        leg.arrivalSeconds = arrival.withSeconds;
        leg.arrivalAt = arrival.at;
        uint64_t level = 0;
        if (!ParseNumber(field[2], 3, 999, level)) {
            reason = "flight level " + Quoted(field[2]) + " is not a number from 0 to 999";
            return false;
        }
        leg.flightLevel = static_cast<uint16_t>(level);
        // The length is tested first because an empty field has no character 0. The letter is
        // stored in the case it was written in.
        if (field[3].size() != 1 ||
            std::string_view("FRfr").find(field[3][0]) == std::string_view::npos) {
            reason = Quoted(field[3]) + " is not F or R";
            return false;
        }
        leg.fixedOrRandom = field[3][0];
        uint64_t number = 0;
        if (!ParseNumber(field[4], 9, 999999999, number)) {
            reason = "flight number " + Quoted(field[4]) + " is not a number from 0 to 999999999";
            return false;
        }
        leg.flightNumber = static_cast<uint32_t>(number);
        auto airport = airportIndex_.find(std::string(field[5]));
        if (airport == airportIndex_.end()) {
            reason = "destination " + Quoted(field[5]) + " is not in " + kAirportsFileName;
            return false;
        }
        // The leg stores a position, not the id, so file_.airports must not be reordered once
        // plans are read.
        leg.destination = static_cast<uint32_t>(airport->second);
        plan.legs.push_back(leg);
        return true;
    }

    std::vector<std::string>& errors_;
    bool stopped_ = false;  // past kMaxCompileErrors bad lines
    TrafficFile file_;
    std::map<std::string, size_t> keyLines_;      // key -> line of Aircraft.txt
    std::map<std::string, size_t> airportIndex_;  // ICAO -> index in file_.airports
    // ICAO -> line of its first definition, needed only for the duplicate message.
    std::map<std::string, size_t> airportLines_;
};

}  // namespace

// All three texts are read even when an early one has errors, so one run can report bad lines from
// each. On failure `bytes` stays as it was and `errors` holds at least one message.
bool CompileTrafficText(const TrafficTextFiles& text, std::string& bytes,
                        std::vector<std::string>& errors) {
    errors.clear();
    // The list has to be cleared before this, as old messages would count towards the limit and
    // make the compile fail.
    Compiler compiler(errors);
    compiler.ReadAircraft(text.aircraft);
    compiler.ReadAirports(text.airports);
    compiler.ReadPlans(text.flightPlans);
    if (!errors.empty()) {
        return false;
    }
    std::string error;
    if (!CheckTrafficFile(compiler.file(), error)) {
        // Every rule of the file is checked line by line above; reaching this is a fault here.
        errors.push_back("internal error: " + error);
        return false;
    }
    bytes = WriteTrafficFile(compiler.file());
    return true;
}

// Writes one line per record in the order of the file, each ending in CR LF. Everything is built
// in `result` first, so `text` keeps its old content when the bytes are refused.
bool DecompileTrafficFile(const std::string& bytes, TrafficTextFiles& text, std::string& error) {
    TrafficFile file;
    if (!ReadTrafficFile(bytes, file, error)) {
        return false;
    }
    TrafficTextFiles result;
    for (const TrafficFileAircraft& aircraft : file.aircraft) {
        result.aircraft += AircraftKeyText(aircraft.number) + "," +
                           std::to_string(aircraft.cruiseSpeed) + ",\"" + aircraft.title + "\"\r\n";
    }
    for (const TrafficFileAirport& airport : file.airports) {
        result.airports += airport.icao + "," + CoordinateText(airport.latitude, 'N', 'S') + "," +
                           CoordinateText(airport.longitude, 'E', 'W') + "," +
                           std::to_string(airport.elevationFeet) + "\r\n";
    }
    for (const TrafficFilePlan& plan : file.plans) {
        std::string line = AircraftKeyText(plan.aircraftNumber) + "," + plan.tailNumber + "," +
                           std::to_string(plan.activityPercent) + "%," +
                           PeriodText(plan.periodKind, plan.periodHours) + "," +
                           (plan.vfr ? "VFR" : "IFR");
        for (const TrafficFileLeg& leg : plan.legs) {
            line += "," + TimeText(leg.departure, leg.departureSeconds, false, plan.periodKind);
            line += "," + TimeText(leg.arrival, leg.arrivalSeconds, leg.arrivalAt, plan.periodKind);
            // The destination is an index into file.airports and is turned back into the ICAO id
            // here; it must be below the number of airports, as operator[] does not check it.
            line += "," + std::to_string(leg.flightLevel) + "," + leg.fixedOrRandom + "," +
                    std::to_string(leg.flightNumber) + "," + file.airports[leg.destination].icao;
        }
        result.flightPlans += line + "\r\n";
    }
    text = std::move(result);
    return true;
}

// Builds one line in the form ReadAirportLine expects, from positions in degrees and without a
// line end. The id is copied unchecked, so the caller must pass a valid one.
std::string FormatAirportsLine(const std::string& icao, double latitude, double longitude,
                               int32_t elevationFeet) {
    auto hundredths = [](double degrees, int32_t max) -> int32_t {
        // 47.449667 degrees give about 284698.002, rounded to 284698 and written N47* 26.98'.
        // Rounding the total before it is split carries correctly: 47.99999 becomes N48* 00.00'
        // and never shows 60 minutes.
        double scaled = std::round(degrees * 6000.0);
        // NaN would pass through clamp unchanged, and converting it to an integer is undefined.
        // Infinities need no such case, as clamp brings them to the limit.
        if (std::isnan(scaled)) {
            return 0;
        }
        return static_cast<int32_t>(
            std::clamp(scaled, -static_cast<double>(max), static_cast<double>(max)));
    };
    return icao + "," + CoordinateText(hundredths(latitude, 90 * 6000), 'N', 'S') + "," +
           CoordinateText(hundredths(longitude, 180 * 6000), 'E', 'W') + "," +
           std::to_string(elevationFeet);
}

/*
 * Turns airport directories into a binary file and back, and writes them out as scenery source
 * text. One set of checks guards both directions: WriteAfdFile throws on a directory that breaks
 * them, while ReadAfdFile applies them record by record and reports the place of the first fault.
 * The binary form is a header with two counts, then the airports, then the name entries, and the
 * writer and the reader must keep the same field order. WriteSceneryText does no checking of its
 * own and relies on its caller for that.
 */
#include "tools/formats/afd_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "tools/formats/byte_io.h"

namespace {

constexpr FileHeaderLayout kHeader = {"VAFD", kAfdFormatVersion, 20, "an airport directory file"};
// The smallest records: an airport with a one-byte ICAO id, a name entry with
// an empty name. Counts that could not fit are refused before any allocation.
constexpr size_t kMinAirportSize = 4 + 1 + 1 + 8 + 8 + 4;
// Level, number and name length make 7 bytes, against 26 for the smallest airport.
constexpr size_t kMinNameSize = 1 + 4 + 2;
constexpr size_t kMaxIcaoLength = 8;
// The length is stored in two bytes, so a longer name could not be written.
constexpr size_t kMaxNameLength = std::numeric_limits<uint16_t>::max();

// Besides fitting the one-byte length, an id must be able to stand between quotes in the scenery
// text, where a quote of its own would end it early.
bool CheckIcao(std::string_view icao, std::string& error) {
    if (icao.empty() || icao.size() > kMaxIcaoLength) {
        error = "ICAO id of " + std::to_string(icao.size()) + " bytes, expected 1 to 8";
        return false;
    }
    for (char c : icao) {
        // Where char is signed, a byte such as 0xC4 would be negative; as unsigned it is 196 and
        // meets the upper bound.
        auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7F || c == '"' || c == ',') {
            error = "ICAO id holds a blank, control, quote, comma or non-ASCII byte";
            return false;
        }
    }
    return true;
}

bool CheckAirport(const AfdAirport& airport, std::string& error) {
    if (!CheckIcao(airport.icao, error)) {
        return false;
    }
    // NaN compares false with both bounds and would pass them, hence the test for a finite number.
    // The bounds themselves, the poles, are valid.
    if (!std::isfinite(airport.latitude) || airport.latitude < -90 || airport.latitude > 90) {
        error = "latitude is not a number from -90 to 90";
        return false;
    }
    if (!std::isfinite(airport.longitude) || airport.longitude < -180 || airport.longitude > 180) {
        error = "longitude is not a number from -180 to 180";
        return false;
    }
    return true;
}

bool CheckName(const AfdNameEntry& entry, std::string& error) {
    // The level is checked as a number because ReadAfdFile casts whatever byte it finds to the
    // enum before calling this.
    auto level = static_cast<uint8_t>(entry.level);
    if (level < 1 || level > 5) {
        error = "level " + std::to_string(level) + ", expected 1 to 5";
        return false;
    }
    if (entry.name.size() > kMaxNameLength) {
        error = "name of " + std::to_string(entry.name.size()) + " bytes, at most 65535";
        return false;
    }
    // Each name entry is one line of the scenery text, which a line break in the name would split.
    // An empty name is allowed.
    if (HasLineBreakOrNul(entry.name)) {
        error = "name holds a NUL, CR or LF byte";
        return false;
    }
    return true;
}

// Six decimals whatever the locale, so the decimal sign stays a point: 47.5 becomes 47.500000. The
// longest longitude that passes the checks, such as -180.000000, takes 11 of the 64 characters.
std::string FormatDegrees(double value) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    return std::string(buffer, result.ptr);
}

}  // namespace

const char* AfdLevelWord(AfdLevel level) {
    switch (level) {
        case AfdLevel::Region:
            return "REGION";
        case AfdLevel::Country:
            return "COUNTRY";
        case AfdLevel::State:
            return "STATE";
        case AfdLevel::City:
            return "CITY";
        case AfdLevel::Airport:
            return "AIRPORT";
    }
    return "UNKNOWN";
}

// Stops at the first fault and names the record counting from 1, so a bad airports[0] is reported
// as "airport 1". On success error is left as it was.
bool CheckAfdFile(const AfdFile& file, std::string& error) {
    if (file.airports.size() > std::numeric_limits<uint32_t>::max() ||
        file.names.size() > std::numeric_limits<uint32_t>::max()) {
        error = "too many records";
        return false;
    }
    for (size_t i = 0; i < file.airports.size(); ++i) {
        std::string reason;
        if (!CheckAirport(file.airports[i], reason)) {
            error = "airport " + std::to_string(i + 1) + ": " + reason;
            return false;
        }
    }
    for (size_t i = 0; i < file.names.size(); ++i) {
        std::string reason;
        if (!CheckName(file.names[i], reason)) {
            error = "name entry " + std::to_string(i + 1) + ": " + reason;
            return false;
        }
    }
    return true;
}

// The check comes before the first byte is written, and the narrowing casts below depend on it: an
// id has at most 8 bytes, a name at most 65535, and both counts fit 32 bits.
std::string WriteAfdFile(const AfdFile& file) {
    std::string error;
    if (!CheckAfdFile(file, error)) {
        throw std::invalid_argument(error);
    }
    ByteWriter out;
    WriteFileHeaderStart(out, kHeader);
    out.WriteU32(static_cast<uint32_t>(file.airports.size()));
    out.WriteU32(static_cast<uint32_t>(file.names.size()));
    for (const AfdAirport& airport : file.airports) {
        out.WriteI32(airport.number);
        out.WriteU8(static_cast<uint8_t>(airport.icao.size()));
        out.WriteBytes(airport.icao);
        out.WriteF64(airport.latitude);
        out.WriteF64(airport.longitude);
        out.WriteI32(airport.elevationFeet);
    }
    for (const AfdNameEntry& entry : file.names) {
        out.WriteU8(static_cast<uint8_t>(entry.level));
        out.WriteI32(entry.number);
        out.WriteU16(static_cast<uint16_t>(entry.name.size()));
        out.WriteBytes(entry.name);
    }
    return FinishFile(out);
}

// Records are gathered in a local result that is moved into file only at the very end, so a failed
// read leaves the caller's file unchanged.
bool ReadAfdFile(std::string_view bytes, AfdFile& file, std::string& error) {
    ByteReader in(bytes);
    if (!ReadFileHeaderStart(bytes, in, kHeader, error)) {
        return false;
    }
    uint32_t airportCount = 0;
    uint32_t nameCount = 0;
    in.ReadU32(airportCount);
    in.ReadU32(nameCount);
    size_t body = bytes.size() - kHeader.size;
    // Dividing the space avoids multiplying an unchecked count. With a body of 60 bytes, 60 / 26
    // allows 2 airports; these leave 8 bytes, and 8 / 7 allows 1 name. The subtraction cannot
    // wrap, since it is reached only when the airports fit.
    if (airportCount > body / kMinAirportSize ||
        nameCount > (body - airportCount * kMinAirportSize) / kMinNameSize) {
        error = "header counts " + std::to_string(airportCount) + " airports and " +
                std::to_string(nameCount) + " names, more than the file can hold";
        return false;
    }

    AfdFile result;
    result.airports.reserve(airportCount);
    result.names.reserve(nameCount);
    for (size_t i = 0; i < airportCount; ++i) {
        // Taken before any field is read, so that an error gives the start of the record and not
        // the place where reading stopped.
        size_t offset = in.offset();
        AfdAirport airport;
        uint8_t icaoLength = 0;
        // The order of the chain matters: the length must be read before the bytes it counts, and
        // the first read that fails ends the chain.
        if (!in.ReadI32(airport.number) || !in.ReadU8(icaoLength) ||
            !in.ReadBytes(icaoLength, airport.icao) || !in.ReadF64(airport.latitude) ||
            !in.ReadF64(airport.longitude) || !in.ReadI32(airport.elevationFeet)) {
            error =
                RecordPlace("airport", i, airportCount, offset) + " runs past the end of the file";
            return false;
        }
        std::string reason;
        if (!CheckAirport(airport, reason)) {
            error = RecordPlace("airport", i, airportCount, offset) + ": " + reason;
            return false;
        }
        result.airports.push_back(std::move(airport));
    }
    for (size_t i = 0; i < nameCount; ++i) {
        size_t offset = in.offset();
        AfdNameEntry entry;
        uint8_t level = 0;
        uint16_t nameLength = 0;
        if (!in.ReadU8(level) || !in.ReadI32(entry.number) || !in.ReadU16(nameLength) ||
            !in.ReadBytes(nameLength, entry.name)) {
            error =
                RecordPlace("name entry", i, nameCount, offset) + " runs past the end of the file";
            return false;
        }
        entry.level = static_cast<AfdLevel>(level);
        std::string reason;
        if (!CheckName(entry, reason)) {
            error = RecordPlace("name entry", i, nameCount, offset) + ": " + reason;
            return false;
        }
        result.names.push_back(std::move(entry));
    }
    // The test of the counts used the smallest record sizes and so gave only an upper limit. A
    // file with bytes left over gets past it and is refused here.
    if (!in.AtEnd()) {
        error = std::to_string(in.remaining()) + " unexpected bytes after the last record";
        return false;
    }
    file = std::move(result);
    return true;
}

// Every line ends in CR LF, added by the lambda, so the content passed to it carries no line end.
std::string WriteSceneryText(const AfdFile& file) {
    std::string text;
    auto line = [&text](std::string_view content) {
        text.append(content);
        text.append("\r\n");
    };
    line("; scdis: airport directory, format " + std::to_string(kAfdFormatVersion));
    for (const AfdAirport& airport : file.airports) {
        // The reader takes the number up to the next blank, so one must follow it.
        line("Container( APT " + std::to_string(airport.number) + " )");
        line("    Position( " + FormatDegrees(airport.latitude) + " " +
             FormatDegrees(airport.longitude) + " )");
        line("    ICAO_ID( \"" + airport.icao + "\" )");
        line("    Elevation( " + std::to_string(airport.elevationFeet) + " )");
        line("EndC");
    }
    // The count must equal the number of NameEntry lines that follow; both come from file.names.
    line("NameList( " + std::to_string(file.names.size()) + " )");
    for (const AfdNameEntry& entry : file.names) {
        std::string name = entry.name;
        // A double quote would end the quoted name early, so it becomes a single one: The "Old"
        // Field is written as The 'Old' Field. The change is made on a copy and cannot be undone
        // from the text.
        std::replace(name.begin(), name.end(), '"', '\'');
        line(std::string("    NameEntry( ") + AfdLevelWord(entry.level) + " " +
             std::to_string(entry.number) + " \"" + name + "\" )");
    }
    line("EndNL");
    return text;
}

// Looks at the mark alone, not at the version or the records, so a true result does not mean that
// ReadAfdFile will succeed. Input shorter than the mark, even empty, gives false.
bool HasAfdFileMark(std::string_view bytes) {
    return bytes.substr(0, kHeader.mark.size()) == kHeader.mark;
}

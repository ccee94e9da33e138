// Aircraft.txt: every line is cut into key, second field and title as the
// file's layout says, and what the writer writes of the records reads back
// to the same records.

#include <algorithm>
#include <sstream>

#include "fuzz/fuzz_support.h"
#include "traffic/traffic_files.h"

namespace {

using AircraftMap = std::map<std::string, TrafficAircraft>;

size_t Read(const std::string& text, AircraftMap& aircraft) {
    std::istringstream in(text);
    return ReadAircraftFile(in, aircraft);
}

bool SameRecords(const AircraftMap& a, const AircraftMap& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
        if (i->first != j->first || i->second.key != j->second.key ||
            i->second.secondField != j->second.secondField || i->second.title != j->second.title) {
            return false;
        }
    }
    return true;
}

// The line is key, comma, second field, comma, anything without a quote,
// then the title in quotes and a tail without quotes.
void CheckCut(std::string_view line, const TrafficAircraft& record) {
    const std::string start = record.key + "," + record.secondField + ",";
    FUZZ_CHECK(record.key.find(',') == std::string::npos);
    FUZZ_CHECK(record.secondField.find(',') == std::string::npos);
    FUZZ_CHECK(line.substr(0, start.size()) == start);
    const size_t open = line.find('"', start.size());
    FUZZ_CHECK(open != std::string_view::npos);
    FUZZ_CHECK(line.substr(open + 1, record.title.size()) == record.title);
    const size_t close = open + 1 + record.title.size();
    FUZZ_CHECK(close < line.size() && line[close] == '"');
    FUZZ_CHECK(line.find('"', close + 1) == std::string_view::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(fuzz_support::AsText(data, size));

    size_t withTwoCommas = 0;
    for (const std::string& line : fuzz_support::ModelLines(text)) {
        const size_t commas = static_cast<size_t>(std::count(line.begin(), line.end(), ','));
        withTwoCommas += commas >= 2;
        TrafficAircraft record;
        const AircraftLine kind = ReadAircraftLine(line, record);
        FUZZ_CHECK((kind == AircraftLine::NotAircraftLine) == (commas < 2));
        if (kind == AircraftLine::Record) {
            CheckCut(line, record);
        } else if (kind == AircraftLine::WithoutRecord) {
            // No quote after the second comma, or only one.
            const size_t second = line.find(',', line.find(',') + 1);
            FUZZ_CHECK(std::count(line.begin() + static_cast<long>(second), line.end(), '"') < 2);
        }
    }

    AircraftMap aircraft;
    FUZZ_CHECK(Read(text, aircraft) == withTwoCommas);
    for (const auto& [key, record] : aircraft) {
        FUZZ_CHECK(record.key == key);
    }

    AircraftMap crLf;
    FUZZ_CHECK(Read(fuzz_support::WithCrLf(text), crLf) == withTwoCommas);
    FUZZ_CHECK(SameRecords(crLf, aircraft));

    // The first record of a key stays, so reading the file again changes
    // nothing but the count.
    FUZZ_CHECK(Read(text, crLf) == withTwoCommas);
    FUZZ_CHECK(SameRecords(crLf, aircraft));

    std::map<std::string, NewAircraft> toWrite;
    for (const auto& [key, record] : aircraft) {
        toWrite[key] = NewAircraft{record.secondField, record.title};
    }
    std::ostringstream out;
    WriteAircraftLines(out, toWrite);
    AircraftMap reread;
    FUZZ_CHECK(Read(out.str(), reread) == aircraft.size());
    FUZZ_CHECK(SameRecords(reread, aircraft));
    return 0;
}

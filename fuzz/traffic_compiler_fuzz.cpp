// The traffic compiler: text it accepts gives a file the reader accepts,
// whose decompiled text compiles to the same bytes and decompiles to itself;
// text it refuses gets one message per bad line and no file.
//
// The input holds Aircraft.txt, Airports.txt and FlightPlans.txt in this
// order, separated by the byte 0x1E.

#include <algorithm>

#include "fuzz/fuzz_support.h"
#include "tools/formats/traffic_compiler.h"
#include "tools/formats/traffic_file.h"

namespace {

size_t LineCount(const std::string& text) {
    return fuzz_support::ModelLines(text).size();
}

// Lines with something on them.
size_t FilledLineCount(const std::string& text) {
    const std::vector<std::string> lines = fuzz_support::ModelLines(text);
    return static_cast<size_t>(std::count_if(
        lines.begin(), lines.end(), [](const std::string& line) { return !line.empty(); }));
}

// "Aircraft.txt line 3: ..." with a line the file has.
void CheckMessage(const std::string& message, const TrafficTextFiles& text) {
    const std::pair<const char*, const std::string*> files[] = {
        {"Aircraft.txt line ", &text.aircraft},
        {"Airports.txt line ", &text.airports},
        {"FlightPlans.txt line ", &text.flightPlans},
    };
    for (const auto& [start, content] : files) {
        const std::string_view prefix = start;
        if (message.compare(0, prefix.size(), prefix) != 0) {
            continue;
        }
        size_t digits = prefix.size();
        size_t line = 0;
        while (digits < message.size() && message[digits] >= '0' && message[digits] <= '9') {
            line = line * 10 + static_cast<size_t>(message[digits++] - '0');
        }
        FUZZ_CHECK(line >= 1 && line <= LineCount(*content));
        FUZZ_CHECK(message.compare(digits, 2, ": ") == 0 && message.size() > digits + 2);
        return;
    }
    FUZZ_CHECK(!"message names no file and line");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> parts =
        fuzz_support::SplitParts(fuzz_support::AsText(data, size), 3);
    const TrafficTextFiles text{parts[0], parts[2], parts[1]};

    std::string bytes = "untouched";
    std::vector<std::string> errors{"stale"};
    if (!CompileTrafficText(text, bytes, errors)) {
        FUZZ_CHECK(bytes == "untouched");
        FUZZ_CHECK(!errors.empty());
        for (const std::string& message : errors) {
            CheckMessage(message, text);
        }
        return 0;
    }
    FUZZ_CHECK(errors.empty());

    TrafficFile file;
    std::string error;
    FUZZ_CHECK(ReadTrafficFile(bytes, file, error));

    TrafficTextFiles decompiled;
    FUZZ_CHECK(DecompileTrafficFile(bytes, decompiled, error));
    std::string again;
    FUZZ_CHECK(CompileTrafficText(decompiled, again, errors));
    FUZZ_CHECK(again == bytes);
    TrafficTextFiles twice;
    FUZZ_CHECK(DecompileTrafficFile(again, twice, error));
    FUZZ_CHECK(twice.aircraft == decompiled.aircraft && twice.airports == decompiled.airports &&
               twice.flightPlans == decompiled.flightPlans);

    // Every line that is not empty is one record.
    FUZZ_CHECK(FilledLineCount(text.aircraft) == file.aircraft.size());
    FUZZ_CHECK(FilledLineCount(text.airports) == file.airports.size());
    FUZZ_CHECK(FilledLineCount(text.flightPlans) == file.plans.size());
    FUZZ_CHECK(LineCount(decompiled.aircraft) == file.aircraft.size());
    FUZZ_CHECK(LineCount(decompiled.airports) == file.airports.size());
    FUZZ_CHECK(LineCount(decompiled.flightPlans) == file.plans.size());
    return 0;
}

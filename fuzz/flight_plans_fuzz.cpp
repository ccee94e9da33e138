// FlightPlans.txt: every line with a comma gives its plan whole, its key and
// one leg for every complete group of six fields after the fifth comma; the
// writer's lines read back to the same plans.

#include <sstream>

#include "fuzz/fuzz_support.h"
#include "traffic/traffic_files.h"

namespace {

std::vector<std::string_view> SplitAtCommas(std::string_view line) {
    std::vector<std::string_view> fields;
    for (size_t start = 0;;) {
        const size_t comma = line.find(',', start);
        fields.push_back(line.substr(start, comma - start));
        if (comma == std::string_view::npos) {
            return fields;
        }
        start = comma + 1;
    }
}

// The legs by the field count alone: group k is fields 5 + 6k to 10 + 6k,
// and only a group with all six fields is a leg.
std::vector<std::string> ExpectedAirports(std::string_view line) {
    const std::vector<std::string_view> fields = SplitAtCommas(line);
    std::vector<std::string> airports;
    for (size_t group = 5; group + 5 < fields.size(); group += 6) {
        airports.emplace_back(fields[group + 5]);
    }
    return airports;
}

bool SamePlans(const std::vector<FlightPlan>& a, const std::vector<FlightPlan>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].line != b[i].line || a[i].aircraftKey != b[i].aircraftKey ||
            a[i].legs.size() != b[i].legs.size()) {
            return false;
        }
        for (size_t k = 0; k < a[i].legs.size(); ++k) {
            if (a[i].legs[k].airport != b[i].legs[k].airport) {
                return false;
            }
        }
    }
    return true;
}

std::vector<FlightPlan> Read(const std::string& text) {
    std::vector<FlightPlan> plans;
    std::istringstream in(text);
    FUZZ_CHECK(ReadFlightPlansFile(in, plans) == plans.size());
    return plans;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(fuzz_support::AsText(data, size));

    std::vector<std::string> planLines;
    for (const std::string& line : fuzz_support::ModelLines(text)) {
        FlightPlan plan;
        plan.aircraftKey = "unset";
        const bool read = ReadFlightPlanLine(line, plan);
        FUZZ_CHECK(read == (line.find(',') != std::string::npos));
        if (!read) {
            FUZZ_CHECK(plan.aircraftKey == "unset" && plan.line.empty());
            continue;
        }
        planLines.push_back(line);
        FUZZ_CHECK(plan.line == line);
        FUZZ_CHECK(plan.aircraftKey == line.substr(0, line.find(',')));
        const std::vector<std::string> expected = ExpectedAirports(line);
        FUZZ_CHECK(plan.legs.size() == expected.size());
        for (size_t k = 0; k < expected.size(); ++k) {
            FUZZ_CHECK(plan.legs[k].airport == expected[k]);
        }
    }

    const std::vector<FlightPlan> plans = Read(text);
    FUZZ_CHECK(plans.size() == planLines.size());
    FUZZ_CHECK(SamePlans(Read(fuzz_support::WithCrLf(text)), plans));

    std::ostringstream out;
    WritePlanLines(out, planLines);
    FUZZ_CHECK(SamePlans(Read(out.str()), plans));
    return 0;
}

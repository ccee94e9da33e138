// temp.sca: any text adds airports whose ids and names stand in it, and the
// directory it fills stays consistent.

#include <sstream>

#include "airports/scenery_text.h"
#include "fuzz/directory_checks.h"

namespace {

void Read(const std::string& text, AirportDirectory& directory) {
    std::istringstream in(text);
    ReadSceneryText(in, directory);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(fuzz_support::AsText(data, size));

    // Each line on its own through the name-entry splitter.
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::string level = "unset";
        std::string name = "unset";
        int32_t number = 12345;
        const bool entry = ParseNameEntry(line, level, number, name);
        FUZZ_CHECK(entry == (line.find("NameEntry( ") != std::string::npos));
        if (!entry) {
            FUZZ_CHECK(level == "unset" && name == "unset" && number == 12345);
            continue;
        }
        FUZZ_CHECK(level.find(' ') == std::string::npos);
        FUZZ_CHECK(name.find('"') == std::string::npos);
        FUZZ_CHECK(line.find(level) != std::string::npos);
        FUZZ_CHECK(line.find(name) != std::string::npos);
    }

    AirportDirectory directory;
    Read(text, directory);
    fuzz_support::CheckDirectory(directory);
    for (const auto& [icao, entry] : directory.airportIndex()) {
        FUZZ_CHECK(text.find("ICAO_ID( \"" + icao) != std::string::npos);
        FUZZ_CHECK(text.find(entry.name) != std::string::npos);
    }

    AirportDirectory crLf;
    Read(fuzz_support::WithCrLf(text), crLf);
    FUZZ_CHECK(fuzz_support::SameDirectory(crLf, directory));

    // A directory emptied and filled again is the one a fresh directory gets.
    crLf.ClearDirectory();
    Read(text, crLf);
    FUZZ_CHECK(fuzz_support::SameDirectory(crLf, directory));
    return 0;
}

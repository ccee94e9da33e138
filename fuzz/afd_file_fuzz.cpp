// The airport directory files: a file the reader accepts is exactly what the
// writer writes for what was read, and the disassembler's text of it fills
// the program's directory with its airports under their names and places.

#include <algorithm>
#include <map>
#include <sstream>

#include "airports/scenery_text.h"
#include "fuzz/directory_checks.h"
#include "tools/formats/afd_file.h"

namespace {

// The directory the name list describes: each airport entry under the
// places named before it, with the ICAO id of the first container of its
// number.
AirportDirectory Described(const AfdFile& file) {
    std::map<int32_t, std::string> icaoOf;
    for (const AfdAirport& airport : file.airports) {
        icaoOf.try_emplace(airport.number, airport.icao);
    }
    AirportDirectory directory;
    std::string region, country, state, city;
    for (const AfdNameEntry& entry : file.names) {
        std::string name = entry.name;
        std::replace(name.begin(), name.end(), '"', '\'');
        switch (entry.level) {
            case AfdLevel::Region:
                region = name;
                country.clear();
                state.clear();
                city.clear();
                break;
            case AfdLevel::Country:
                country = name;
                state.clear();
                city.clear();
                break;
            case AfdLevel::State:
                state = name;
                city.clear();
                break;
            case AfdLevel::City:
                city = name;
                break;
            case AfdLevel::Airport:
                if (const auto it = icaoOf.find(entry.number); it != icaoOf.end()) {
                    directory.AddAirport(region, country, state, city, name, it->second);
                }
                break;
        }
    }
    return directory;
}

void CheckBytes(std::string_view bytes) {
    AfdFile untouched;
    untouched.names.push_back(AfdNameEntry{AfdLevel::City, 7, "untouched"});
    AfdFile file = untouched;
    std::string error;
    if (!ReadAfdFile(bytes, file, error)) {
        FUZZ_CHECK(!error.empty());
        FUZZ_CHECK(file.names.size() == 1 && file.names[0].name == "untouched" &&
                   file.airports.empty());
        return;
    }
    FUZZ_CHECK(CheckAfdFile(file, error));
    FUZZ_CHECK(WriteAfdFile(file) == bytes);

    std::istringstream text(WriteSceneryText(file));
    AirportDirectory directory;
    ReadSceneryText(text, directory);
    fuzz_support::CheckDirectory(directory);
    FUZZ_CHECK(fuzz_support::SameDirectory(directory, Described(file)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes = fuzz_support::AsText(data, size);
    CheckBytes(bytes);
    // The header holds the file's size; a copy with the right size lets the
    // fuzzer's changes reach the records.
    if (size >= 12) {
        std::string sized(bytes);
        for (size_t i = 0; i < 4; ++i) {
            sized[8 + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
        }
        CheckBytes(sized);
    }
    return 0;
}

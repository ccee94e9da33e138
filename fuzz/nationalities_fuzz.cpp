// air_nat.cfg: any bytes give countries and airlines cut from the lines at
// their slash and commas, the first entry of a country kept.

#include <sstream>

#include "airports/nationalities.h"
#include "fuzz/fuzz_support.h"
#include "simulator/ascii_text.h"

namespace {

NationalityTable Read(const std::string& text) {
    NationalityTable table;
    std::istringstream in(text);
    ReadNationalities(in, table);
    return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(fuzz_support::AsText(data, size));
    const NationalityTable table = Read(text);

    for (const auto& [country, airlines] : table) {
        FUZZ_CHECK(country.find('/') == std::string::npos);
        FUZZ_CHECK(!country.empty() && !IsAsciiWhitespace(country.front()));
        FUZZ_CHECK(!airlines.empty());
        for (const std::string& airline : airlines) {
            FUZZ_CHECK(airline.find(',') == std::string::npos);
            FUZZ_CHECK(text.find(airline) != std::string::npos);
        }
        // The entry is that of the first line naming the country: its
        // airlines are all on it.
        const std::string start = country + "/";
        size_t at = 0;
        for (;; ++at) {
            at = text.find(start, at);
            FUZZ_CHECK(at != std::string::npos);
            // A lone CR ends a line as LF does; npos + 1 is 0.
            const size_t lineStart = text.find_last_of("\r\n", at) + 1;
            if (TrimAsciiWhitespace(std::string_view(text).substr(lineStart, at - lineStart))
                    .empty()) {
                break;
            }
        }
        const size_t lineEnd = text.find_first_of("\r\n", at);
        const std::string_view line = std::string_view(text).substr(at, lineEnd - at);
        for (const std::string& airline : airlines) {
            FUZZ_CHECK(line.find(airline) != std::string_view::npos);
        }
    }

    FUZZ_CHECK(Read(fuzz_support::WithCrLf(text)) == table);
    NationalityTable twice = table;
    std::istringstream again(text);
    ReadNationalities(again, twice);
    FUZZ_CHECK(twice == table);
    return 0;
}

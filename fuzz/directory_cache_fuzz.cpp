// sccache.txt: any text the reader accepts gives a consistent directory, and
// what the writer then writes reads back to the same directory.

#include <sstream>

#include "airports/directory_cache.h"
#include "fuzz/directory_checks.h"
#include "tests/support/silent_window_sink.h"

namespace {

bool Read(const std::string& text, AirportDirectory& directory) {
    SilentWindowSink sink;
    std::istringstream in(text);
    return ReadCache(in, "sccache.txt", directory, sink);
}

std::string Write(const AirportDirectory& directory) {
    std::ostringstream out;
    FUZZ_CHECK(WriteCache(out, directory));
    return out.str();
}

// The index a reading of the tree in its own order gives: each ICAO id at
// the first place it stands. The index of a directory filled in another
// order may keep other places, or ids that the tree lost to an earlier
// airport of the same name in the same city; the cache holds only the tree.
AirportIndex IndexInTreeOrder(const AirportDirectory& directory) {
    AirportIndex index;
    for (const auto& [region, countries] : directory.regions()) {
        for (const auto& [country, states] : countries) {
            for (const auto& [state, cities] : states) {
                for (const auto& [city, airports] : cities) {
                    for (const auto& [name, icao] : airports) {
                        index.try_emplace(icao, AirportEntry{name, city, state, country, region});
                    }
                }
            }
        }
    }
    return index;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz_support::QuietPresenter quiet;
    const std::string text(fuzz_support::AsText(data, size));

    AirportDirectory directory;
    if (!Read(text, directory)) {
        FUZZ_CHECK(directory.regions().empty() && directory.airportIndex().empty());
        return 0;
    }
    fuzz_support::CheckDirectory(directory);

    AirportDirectory crLf;
    FUZZ_CHECK(Read(fuzz_support::WithCrLf(text), crLf));
    FUZZ_CHECK(fuzz_support::SameDirectory(crLf, directory));

    const std::string written = Write(directory);
    AirportDirectory reread;
    FUZZ_CHECK(Read(written, reread));
    FUZZ_CHECK(reread.regions() == directory.regions());
    FUZZ_CHECK(reread.airportIndex() == IndexInTreeOrder(directory));
    FUZZ_CHECK(Write(reread) == written);

    // Reading into a directory that holds an earlier cache replaces it.
    FUZZ_CHECK(Read(written, crLf));
    FUZZ_CHECK(fuzz_support::SameDirectory(crLf, reread));
    return 0;
}

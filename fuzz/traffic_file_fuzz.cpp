// The traffic file: a file the reader accepts is what the writer writes for
// it, and its decompiled text compiles back to the same bytes.

#include "fuzz/fuzz_support.h"
#include "tools/formats/traffic_compiler.h"
#include "tools/formats/traffic_file.h"

namespace {

void CheckBytes(const std::string& bytes) {
    TrafficFile file;
    file.aircraft.push_back(TrafficFileAircraft{7, 100, "untouched"});
    std::string error;
    TrafficTextFiles text;
    if (!ReadTrafficFile(bytes, file, error)) {
        FUZZ_CHECK(!error.empty());
        FUZZ_CHECK(file.aircraft.size() == 1 && file.aircraft[0].title == "untouched" &&
                   file.airports.empty() && file.plans.empty());
        std::string decompileError;
        FUZZ_CHECK(!DecompileTrafficFile(bytes, text, decompileError));
        FUZZ_CHECK(decompileError == error);
        return;
    }
    FUZZ_CHECK(CheckTrafficFile(file, error));
    FUZZ_CHECK(WriteTrafficFile(file) == bytes);

    FUZZ_CHECK(DecompileTrafficFile(bytes, text, error));
    std::string compiled;
    std::vector<std::string> errors;
    FUZZ_CHECK(CompileTrafficText(text, compiled, errors));
    FUZZ_CHECK(errors.empty());
    FUZZ_CHECK(compiled == bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(fuzz_support::AsText(data, size));
    CheckBytes(bytes);
    // The header holds the file's size; a copy with the right size lets the
    // fuzzer's changes reach the records.
    if (size >= 12) {
        std::string sized = bytes;
        for (size_t i = 0; i < 4; ++i) {
            sized[8 + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
        }
        CheckBytes(sized);
    }
    return 0;
}

// The header of a tool that tools.cfg names: whatever the bytes, the reader
// tells the kind that the DOS and PE headers give, read straight from the
// bytes here, and never reads outside them.

#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "simulator/wine_installation.h"

namespace {

uint32_t At(std::string_view bytes, size_t offset, int size) {
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value = value << 8 | static_cast<unsigned char>(bytes[offset + static_cast<size_t>(i)]);
    }
    return value;
}

WindowsProgramKind Model(std::string_view bytes) {
    if (bytes.size() < 0x40 || !bytes.starts_with("MZ")) {
        return WindowsProgramKind::NotAProgram;
    }
    const uint64_t pe = At(bytes, 0x3C, 4);
    if (pe + 24 > bytes.size() || bytes.substr(pe, 4) != std::string_view("PE\0\0", 4)) {
        return WindowsProgramKind::NotAProgram;
    }
    const uint32_t characteristics = At(bytes, pe + 22, 2);
    if ((characteristics & 0x0002) == 0 || (characteristics & 0x2000) != 0) {
        return WindowsProgramKind::NotAProgram;
    }
    switch (At(bytes, pe + 4, 2)) {
        case 0x014C:
            return WindowsProgramKind::X86;
        case 0x8664:
            return WindowsProgramKind::X64;
        default:
            return WindowsProgramKind::OtherProcessor;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(fuzz_support::AsText(data, size));
    std::istringstream in(bytes);
    FUZZ_CHECK(ReadWindowsProgramKind(in) == Model(bytes));
    return 0;
}

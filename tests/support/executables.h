#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "tests/support/test_support.h"

namespace testing_support {

// Hand-made headers of the executables that the checks before a Wine run
// read: Windows programs and Wine's loaders. Nothing of them runs; the
// tests that run real ones take the MinGW builds and the installed Wine.

inline constexpr uint16_t kPeX86 = 0x014C;
inline constexpr uint16_t kPeX64 = 0x8664;
inline constexpr uint16_t kPeArm64 = 0xAA64;
// Characteristics: an executable image; with 0x2000, a DLL.
inline constexpr uint16_t kPeProgram = 0x0102;
inline constexpr uint16_t kPeDll = 0x2102;

// A DOS header whose e_lfanew points at a PE header for `machine`, padded
// to a few hundred bytes as a linker pads it.
std::string WindowsProgramBytes(uint16_t machine, uint16_t characteristics = kPeProgram);

// The first bytes of an ELF executable of 32 bits (i386) or 64 (x86-64).
std::string ElfBytes(int bits);

// Writes `bytes` as an executable file (mode 0755).
void WriteExecutable(const std::filesystem::path& path, const std::string& bytes);

// A Wine installation laid out as Debian lays it out, in a folder of its own
// whose name has a blank: bin/wine is a copy of Debian's shell script, which
// starts lib/wine/wine, the 32-bit loader of the wine32 package, when it is
// there, and lib/wine/wine64 otherwise.
class WineLayout {
  public:
    explicit WineLayout(bool with32BitLoader);

    std::filesystem::path wine() const { return bin() / "wine"; }
    std::filesystem::path bin() const { return folder_.path() / "wine stable" / "bin"; }
    std::filesystem::path loaders() const {
        return folder_.path() / "wine stable" / "lib" / "wine";
    }

  private:
    TempDir folder_;
};

}  // namespace testing_support

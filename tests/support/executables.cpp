/*
 * Builds the smallest files that pass for Windows programs, ELF loaders and a Wine installation.
 * The headers start as zero bytes, and just the fields that identify a file are filled in at fixed
 * offsets. WineLayout then writes such loaders next to the shell script that picks between them.
 */
#include "tests/support/executables.h"

namespace fs = std::filesystem;

namespace testing_support {

namespace {

// Stores the low byte first, so 0x014C becomes 4C 01. It overwrites in place, so `at` + 1 must lie
// inside the string.
void Put16(std::string& bytes, size_t at, uint16_t value) {
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>(value >> 8);
}

}  // namespace

std::string WindowsProgramBytes(uint16_t machine, uint16_t characteristics) {
    std::string bytes(0x200, '\0');
    bytes[0] = 'M';
    bytes[1] = 'Z';
    const uint16_t peStart = 0x80;  // after the DOS stub, as MinGW places it
    // The field is four bytes wide; its upper half is zero already, so 16 bits are enough for
    // 0x80.
    Put16(bytes, 0x3C, peStart);
    // The explicit length keeps the two zero bytes of the signature, which would otherwise end the
    // literal.
    bytes.replace(peStart, 4, std::string("PE\0\0", 4));
    Put16(bytes, peStart + 4, machine);
    Put16(bytes, peStart + 6, 3);                                 // sections
    // Any machine but x86 gets the 64-bit size here and the PE32+ mark below, so ARM64 is covered
    // too.
    Put16(bytes, peStart + 20, machine == kPeX86 ? 0xE0 : 0xF0);  // optional header size
    Put16(bytes, peStart + 22, characteristics);
    Put16(bytes, peStart + 24, machine == kPeX86 ? 0x10B : 0x20B);  // PE32 or PE32+
    return bytes;
}

std::string ElfBytes(int bits) {
    std::string bytes(64, '\0');
    // Two literals, because E is a hex digit and "\x7fE" would be read as one escape.
    bytes.replace(0, 4,
                  "\x7f"
                  "ELF");
    bytes[4] = static_cast<char>(bits == 32 ? 1 : 2);  // class
    bytes[5] = 1;                                      // little-endian
    bytes[6] = 1;                                      // version
    Put16(bytes, 16, 2);                               // an executable
    Put16(bytes, 18, bits == 32 ? 3 : 62);             // i386, x86-64
    return bytes;
}

void WriteExecutable(const fs::path& path, const std::string& bytes) {
    WriteFile(path, bytes);
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
}

// The script gets the loaders' full path in quotes, as the folder name has a blank.
WineLayout::WineLayout(bool with32BitLoader) {
    const std::string loaders = this->loaders().string();
    WriteExecutable(
        wine(),
        "#!/bin/sh -e\n"
        "\n"
        "wine32=\"" +
            loaders +
            "/wine\"\n"
            "wine64=\"" +
            loaders +
            "/wine64\"\n"
            "\n"
            "if test -x \"$wine32\"; then\n"
            "    wine=\"$wine32\"\n"
            "elif test -x \"$wine64\"; then\n"
            "    wine=\"$wine64\"\n"
            "    if test -z \"$WINELOADER\"; then\n"
            "        export WINELOADER=\"$wine64\"\n"
            "    fi\n"
            "else\n"
            "    echo \"error: unable to find wine executable.  this shouldn't happen.\" >&2\n"
            "    exit 1\n"
            "fi\n"
            "\n"
            "exec \"$wine\" \"$@\"\n");
    WriteExecutable(this->loaders() / "wine64", ElfBytes(64));
    // Without this file the script's first test fails and it goes on to wine64, which is always
    // there.
    if (with32BitLoader) {
        WriteExecutable(this->loaders() / "wine", ElfBytes(32));
    }
}

}  // namespace testing_support

#pragma once

/* Reader of the registry files Wine keeps in a prefix (system.reg, user.reg).
   Wine writes them like this:

    WINE REGISTRY Version 2
    ;; All keys relative to \\Machine

    #arch=win32

    [Software\\Microsoft\\Microsoft Games\\Flight Simulator\\8.0] 1703845112
    #time=1da5a4c3b2e1f00
    @="Flight Simulator"
    "EXE Path"="C:\\Program Files\\Microsoft Games\\FS2002"
    "Path"=str(2):"%ProgramFiles%\\FS2002"
    "Blob"=hex:01,02,03,\
      04,05
    "Version"=dword:00000008
*/

// A key header holds the key's whole path (below HKEY_LOCAL_MACHINE in
// system.reg), then the time it was last written. Comment lines begin with
// ";", option lines ("#arch=", "#time=", "#class=", "#link") with "#".
//
// Texts in the file are escaped as Wine escapes them: "\\", "\"", "\[", "\]",
// the C escapes \a \b \t \n \v \f \r \e, octal \0 to \377 and \xN to \xNNNN
// (one UTF-16 code unit each). Wine writes every character above 127 as \x;
// bytes above 127 that are found in the file anyway are read as UTF-8 when
// they form a valid sequence, else as the Latin-1 character of the byte.
//
// The program works with 8-bit texts in the Windows-1252 code page, as a
// Windows program reading the registry with the ANSI calls sees them. So every
// decoded text is turned into Windows-1252 bytes; a character that Windows-1252
// cannot hold is kept as its UTF-8 bytes instead of being lost to a "?" (a
// lone surrogate, which has no UTF-8 form, does become "?").
//
// Names of keys and values match without regard to ASCII letter case, as the
// registry does. A key that appears twice gathers the values of both. Lines
// that cannot be read are skipped; a file without the header is not a registry
// file and gives no keys at all.

#include <cstdint>
#include <istream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Registry value types, numbered as Windows numbers them.
enum : uint32_t {
    kRegNone = 0,
    kRegSz = 1,
    kRegExpandSz = 2,
    kRegBinary = 3,
    kRegDword = 4,
    kRegMultiSz = 7,
};

struct RegistryValue {
    uint32_t type = kRegNone;
    // Every value's data as Windows would store it: the UTF-16LE code units of
    // a string (with its terminating zero), the bytes of a hex value, the four
    // little-endian bytes of a dword.
    std::vector<unsigned char> data;
    // For the string types (plain, expandable, multi): the decoded text in
    // Windows-1252 bytes, without the terminating zero. Empty otherwise.
    std::string text;
};

// Orders names as the registry compares them: ASCII letters without regard to
// case, every other byte by its value.
struct RegistryNameLess {
    bool operator()(std::string_view a, std::string_view b) const;
    using is_transparent = void;
};

struct RegistryKey {
    std::string name;  // the path as first written in the file, decoded
    // Value names; the default value is under the empty name ("@").
    std::map<std::string, RegistryValue, RegistryNameLess> values;

    const RegistryValue* FindValue(std::string_view valueName) const;
};

class WineRegistry {
  public:
    // A key by its path ("SOFTWARE\Microsoft\..."), backslash separated, any
    // letter case; empty components are ignored. Null when absent.
    const RegistryKey* FindKey(std::string_view path) const;

    // Keys by their normalised path.
    std::map<std::string, RegistryKey, RegistryNameLess> keys;
};

// Reads a whole registry file. False when the input does not begin with the
// Wine registry header; the keys read are then empty.
bool ReadWineRegistry(std::istream& in, WineRegistry& registry);

// Turns UTF-16 code units into the program's 8-bit text: Windows-1252 where
// the code page has the character, UTF-8 otherwise.
std::string Utf16ToProgramText(std::u16string_view units);

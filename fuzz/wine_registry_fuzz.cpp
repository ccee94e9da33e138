// system.reg / user.reg: whatever the reader takes from a file, written out
// again in Wine's escaped form, reads back to the same keys and values, and
// every key and value is found under its name in any letter case.

#include <cstdio>
#include <sstream>

#include "fuzz/fuzz_support.h"
#include "simulator/ascii_text.h"
#include "simulator/code_page.h"
#include "simulator/wine_registry.h"

namespace {

// Backslash and quote have a meaning inside a quoted string, and brackets enclose a key's name, so
// these four are escaped although they are printable.
bool IsPlain(char16_t unit) {
    return unit >= 0x20 && unit < 0x7F && unit != '\\' && unit != '"' && unit != '[' && unit != ']';
}

// The escape is padded to four digits, so that a plain digit or letter after it is not read as
// part of the number: U+00E9 followed by "1" becomes \x00e91.
void AppendUnit(char16_t unit, std::string& out) {
    if (IsPlain(unit)) {
        out.push_back(static_cast<char>(unit));
        return;
    }
    // Backslash, x, four digits and the closing zero take 7 of the 8 bytes; a 16-bit unit never
    // needs more digits.
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\x%04x", static_cast<unsigned>(unit));
    out += escape;
}

// The program's text back in the file: each byte as the code unit it stands
// for, which the reader turns into that byte again.
std::string EscapeText(std::string_view text) {
    // Byte 0x80 is the euro sign, U+20AC, in Windows-1252, so it is written as \x20ac and not as
    // \x0080.
    std::string out;
    for (const char c : text) {
        AppendUnit(Windows1252ToUtf16(static_cast<unsigned char>(c)), out);
    }
    return out;
}

// The units of string data that ends with its terminating zero.
bool StringUnits(const std::vector<unsigned char>& data, std::u16string& units) {
    // Data of an odd length or without a final zero unit cannot be written as a quoted string
    // without changing it; false sends the caller to the hex form.
    if (data.size() < 2 || data.size() % 2 != 0 || data[data.size() - 1] != 0 ||
        data[data.size() - 2] != 0) {
        return false;
    }
    // Stops before the terminator but keeps zeros further in, which separate the strings of a
    // multi-string: 41 00 00 00 gives the single unit 0x0041, and 00 00 gives none.
    for (size_t i = 0; i + 2 < data.size(); i += 2) {
        units.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    }
    return true;
}

// Picks the most readable form that still keeps the type and every byte: quoted string, dword,
// then hex. The unnamed value of a key is written as @.
std::string ValueLine(const std::string& name, const RegistryValue& value) {
    std::string line = name.empty() ? "@=" : "\"" + EscapeText(name) + "\"=";
    std::u16string units;
    const char* stringPrefix = value.type == kRegSz         ? "\""
                               : value.type == kRegExpandSz ? "str(2):\""
                               : value.type == kRegMultiSz  ? "str(7):\""
                                                            : nullptr;
    if (stringPrefix && StringUnits(value.data, units)) {
        line += stringPrefix;
        for (const char16_t unit : units) {
            AppendUnit(unit, line);
        }
        return line + "\"\n";
    }
    char number[32];
    // The bytes are stored lowest first, so 78 56 34 12 is written as dword:12345678. A dword of
    // another length falls through to hex with its type number.
    if (value.type == kRegDword && value.data.size() == 4) {
        std::snprintf(number, sizeof number, "dword:%08x",
                      static_cast<unsigned>(value.data[0] | value.data[1] << 8 |
                                            value.data[2] << 16 | value.data[3] << 24));
        return line + number + "\n";
    }
    if (value.type == kRegBinary) {
        line += "hex:";
    } else {
        std::snprintf(number, sizeof number, "hex(%x):", static_cast<unsigned>(value.type));
        line += number;
    }
    // Long data goes on in continuation lines, as Wine wraps it.
    for (size_t i = 0; i < value.data.size(); ++i) {
        std::snprintf(number, sizeof number, "%02x", value.data[i]);
        line += number;
        // No comma follows the last byte, so data of exactly 16 bytes stays on one line; with 17,
        // the break comes after the byte at index 15.
        if (i + 1 < value.data.size()) {
            line += (i % 16 == 15) ? ",\\\n  " : ",";
        }
    }
    return line + "\n";
}

// Writes key.name and not the map's path, since SameRegistry compares the spelling too. The times
// are fixed numbers because it does not compare them.
std::string WriteRegistry(const WineRegistry& registry) {
    std::string out = "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n";
    for (const auto& [path, key] : registry.keys) {
        out += "\n[" + EscapeText(key.name) + "] 1703845112\n#time=1da5a4c3b2e1f00\n";
        for (const auto& [name, value] : key.values) {
            out += ValueLine(name, value);
        }
    }
    return out;
}

// The sizes are compared before each parallel walk, because only the first iterator is tested
// against its end.
bool SameRegistry(const WineRegistry& a, const WineRegistry& b) {
    if (a.keys.size() != b.keys.size()) {
        return false;
    }
    for (auto i = a.keys.begin(), j = b.keys.begin(); i != a.keys.end(); ++i, ++j) {
        if (i->first != j->first || i->second.name != j->second.name ||
            i->second.values.size() != j->second.values.size()) {
            return false;
        }
        for (auto v = i->second.values.begin(), w = j->second.values.begin();
             v != i->second.values.end(); ++v, ++w) {
            if (v->first != w->first || v->second.type != w->second.type ||
                v->second.data != w->second.data || v->second.text != w->second.text) {
                return false;
            }
        }
    }
    return true;
}

bool Read(const std::string& text, WineRegistry& registry) {
    std::istringstream in(text);
    return ReadWineRegistry(in, registry);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(fuzz_support::AsText(data, size));
    WineRegistry registry;
    if (!Read(text, registry)) {
        // A refused file must leave the registry as empty as it was handed in.
        FUZZ_CHECK(registry.keys.empty());
        return 0;
    }

    for (const auto& [path, key] : registry.keys) {
        // Comparing addresses shows that the lookup finds this very entry, not another with equal
        // contents.
        FUZZ_CHECK(registry.FindKey(key.name) == &key);
        FUZZ_CHECK(registry.FindKey(ToUpperAscii(key.name)) == &key);
        // A trailing backslash on the path must not change which key is found.
        FUZZ_CHECK(registry.FindKey(ToLowerAscii(path) + "\\") == &key);
        for (const auto& [name, value] : key.values) {
            FUZZ_CHECK(key.FindValue(name) == &value);
            FUZZ_CHECK(key.FindValue(ToLowerAscii(name)) == &value);
            // Only the three string types may carry decoded text.
            if (value.type != kRegSz && value.type != kRegExpandSz && value.type != kRegMultiSz) {
                FUZZ_CHECK(value.text.empty());
            }
        }
    }

    WineRegistry crLf;
    FUZZ_CHECK(Read(fuzz_support::WithCrLf(text), crLf));
    FUZZ_CHECK(SameRegistry(crLf, registry));

    // The text rebuilt from the parsed registry must give the same registry, which ties the
    // reader's string, dword and hex forms to one another.
    WineRegistry reread;
    FUZZ_CHECK(Read(WriteRegistry(registry), reread));
    FUZZ_CHECK(SameRegistry(reread, registry));
    return 0;
}

/*
 * Turns the text of a Wine registry file into a map of keys, each with its map of values, and
 * answers lookups in it. ReadWineRegistry checks the header line, then takes one line at a time: a
 * bracketed line picks the current key, and a line starting with "@" or a quote goes through
 * ParseValue into that key. Names and strings are unescaped to UTF-16 first and then turned into
 * 8-bit text. Hex data can run over several lines, so the parsers pull further lines from the same
 * reader through a callback. Storing and looking up share NormaliseKeyPath and a comparison that
 * ignores ASCII case, so both sides agree on what one key is.
 */
#include "simulator/wine_registry.h"

#include <functional>

#include "simulator/ascii_text.h"
#include "simulator/code_page.h"
#include "simulator/line_reader.h"

namespace {

constexpr std::string_view kHeader = "WINE REGISTRY Version 2";

// Gives -1 for anything but a hex digit, so callers use the sign both to validate and to find
// where a number ends.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Code points from 0x10000 up become a surrogate pair: 0x1F600 less 0x10000 is 0xF600, whose upper
// bits give 0xD83D and whose lower ten bits give 0xDE00.
void AppendCodePoint(uint32_t codePoint, std::u16string& out) {
    if (codePoint >= 0x10000) {
        codePoint -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (codePoint >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF)));
    } else {
        out.push_back(static_cast<char16_t>(codePoint));
    }
}

// Reads an escaped text from `pos` up to the unescaped `endChar`, as Wine
// reads the names and strings it wrote. On success `pos` is just past
// `endChar`; false when the text is not closed before the end of the line.
bool ParseEscaped(std::string_view text, size_t& pos, char endChar, std::u16string& out) {
    while (pos < text.size()) {
        const char c = text[pos];
        if (c == endChar) {
            ++pos;
            return true;
        }
        if (c == '\\') {
            ++pos;
            if (pos >= text.size()) {
                return false;
            }
            const char e = text[pos];
            // The C escapes Wine writes for control characters.
            constexpr std::string_view kLetters = "abefnrtv";
            constexpr char16_t kControls[] = {u'\a', u'\b', 0x1B,  u'\f',
                                              u'\n', u'\r', u'\t', u'\v'};
            const size_t letter = kLetters.find(e);
            const char16_t simple = letter == std::string_view::npos ? 0 : kControls[letter];
            // Zero marks "not a control letter", which works because no entry of the table is
            // zero.
            if (simple != 0) {
                out.push_back(simple);
                ++pos;
                continue;
            }
            if (e == 'x') {
                ++pos;
                // Without a hex digit after it, "\x" stands for a plain x, and the character that
                // follows is read by the next round as usual.
                if (pos >= text.size() || HexDigit(text[pos]) < 0) {
                    out.push_back(u'x');
                    continue;
                }
                uint32_t unit = 0;
                // At most four digits belong to one unit, so "\x00411" is the letter A followed by
                // the digit 1.
                for (int digits = 0; digits < 4 && pos < text.size() && HexDigit(text[pos]) >= 0;
                     ++digits, ++pos) {
                    unit = unit * 16 + static_cast<uint32_t>(HexDigit(text[pos]));
                }
                out.push_back(static_cast<char16_t>(unit));
                continue;
            }
            if (e >= '0' && e <= '7') {
                uint32_t unit = 0;
                for (int digits = 0;
                     digits < 3 && pos < text.size() && text[pos] >= '0' && text[pos] <= '7';
                     ++digits, ++pos) {
                    unit = unit * 8 + static_cast<uint32_t>(text[pos] - '0');
                }
                out.push_back(static_cast<char16_t>(unit));
                continue;
            }
            // "\\", "\"", "\[", "\]" and any unknown escape stand for the character itself.
        }
        // An escaped character arrives here with pos already past its backslash and without
        // another look at endChar, which is how "\"" or "\]" ends up in the text instead of
        // closing it.
        if (static_cast<unsigned char>(text[pos]) >= 0x80) {
            char32_t codePoint = 0;
            // On success pos is left to DecodeUtf8 to move; the fallback takes a single byte and
            // steps over it here, so later bytes get their own try at being UTF-8.
            if (DecodeUtf8(text, pos, codePoint)) {
                AppendCodePoint(codePoint, out);
            } else {
                out.push_back(static_cast<unsigned char>(text[pos]));
                ++pos;
            }
            continue;
        }
        out.push_back(static_cast<unsigned char>(text[pos]));
        ++pos;
    }
    return false;
}

// Moves pos only on a match, so alternatives can be tried one after another from the same place.
// pos must not be beyond the end of text, or substr throws.
bool ConsumePrefix(std::string_view text, size_t& pos, std::string_view prefix) {
    if (text.substr(pos, prefix.size()) == prefix) {
        pos += prefix.size();
        return true;
    }
    return false;
}

void SkipBlanks(std::string_view text, size_t& pos) {
    while (pos < text.size() && IsAsciiWhitespaceExceptLineFeed(text[pos])) {
        ++pos;
    }
}

// The key path with empty components dropped, so that "A\\B\" and "A\B" are one key.
std::string NormaliseKeyPath(std::string_view path) {
    std::string result;
    size_t start = 0;
    // The last component sets end to the size, so start becomes size + 1 and the loop stops.
    // Running at start == size handles an empty path or a trailing backslash, whose empty
    // component is dropped.
    while (start <= path.size()) {
        size_t end = path.find('\\', start);
        if (end == std::string_view::npos) {
            end = path.size();
        }
        if (end > start) {
            if (!result.empty()) {
                result.push_back('\\');
            }
            result.append(path.substr(start, end - start));
        }
        start = end + 1;
    }
    return result;
}

void AppendUnitsLittleEndian(std::u16string_view units, std::vector<unsigned char>& data) {
    for (char16_t unit : units) {
        data.push_back(static_cast<unsigned char>(unit & 0xFF));
        data.push_back(static_cast<unsigned char>(unit >> 8));
    }
}

// Decides which hex(N) values get a decoded text besides their bytes.
bool IsStringType(uint32_t type) {
    return type == kRegSz || type == kRegExpandSz || type == kRegMultiSz;
}

// The text of string data that came as hex(1), hex(2) or hex(7): UTF-16LE
// units, a trailing odd byte dropped, the terminating zero removed.
std::string TextOfStringData(const std::vector<unsigned char>& data) {
    std::u16string units;
    for (size_t i = 0; i + 1 < data.size(); i += 2) {
        units.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    }
    // One zero at most is removed, so the units A 0 B 0 0 of a multi-string become A 0 B 0 and the
    // separators between its strings stay.
    if (!units.empty() && units.back() == 0) {
        units.pop_back();
    }
    return Utf16ToProgramText(units);
}

using NextLine = std::function<bool(std::string&)>;

// Comma-separated byte pairs; a line that ends in a backslash goes on in the
// next one. False on anything else, after the continuation lines are used up
// so that they are not taken for lines of their own.
bool ParseHexData(std::string_view line, size_t pos, const NextLine& nextLine,
                  std::vector<unsigned char>& data) {
    // Holds the continuation line that `line` then views. It is separate from the caller's buffer,
    // and `line` is set again right after each read because the read replaces the text it viewed.
    std::string continued;
    bool valid = true;
    while (true) {
        SkipBlanks(line, pos);
        if (pos >= line.size()) {
            return valid;
        }
        if (line[pos] == '\\') {
            size_t after = pos + 1;
            SkipBlanks(line, after);
            // A backslash continues the data only when nothing but blanks follows it and there is
            // a next line. For "01,02,\" followed by "  03" the bytes are 01 02 03.
            if (after < line.size() || !nextLine(continued)) {
                return false;
            }
            line = continued;
            pos = 0;
            continue;
        }
        // After an error the rest is stepped over one character at a time, still looking for the
        // backslash that leads to the next line.
        if (!valid) {
            ++pos;
            continue;
        }
        const int high = HexDigit(line[pos]);
        // Both digits are required: in "1,02" the low digit would be the comma, which makes the
        // data invalid.
        const int low = pos + 1 < line.size() ? HexDigit(line[pos + 1]) : -1;
        if (high < 0 || low < 0) {
            valid = false;
            continue;
        }
        data.push_back(static_cast<unsigned char>(high * 16 + low));
        pos += 2;
        SkipBlanks(line, pos);
        // A comma may end the data or stand before a backslash, but two pairs without a comma
        // between them, as in "01 02", are an error.
        if (pos < line.size() && line[pos] == ',') {
            ++pos;
        } else if (pos < line.size() && line[pos] != '\\') {
            valid = false;
        }
    }
}

// One value line of the current key; false when it cannot be read.
bool ParseValue(std::string_view line, size_t pos, const NextLine& nextLine, std::string& name,
                RegistryValue& value) {
    std::u16string nameUnits;
    // The caller guarantees that pos is at "@" or a quote. For "@" nameUnits stays empty, which is
    // the name the default value is stored under.
    if (line[pos] == '@') {
        ++pos;
    } else {
        ++pos;  // the opening quote
        if (!ParseEscaped(line, pos, '"', nameUnits)) {
            return false;
        }
    }
    name = Utf16ToProgramText(nameUnits);
    SkipBlanks(line, pos);
    if (pos >= line.size() || line[pos] != '=') {
        return false;
    }
    ++pos;
    SkipBlanks(line, pos);

    // kRegNone means here that no string prefix matched. Each prefix includes the opening quote,
    // so ParseEscaped starts at the first character of the text.
    uint32_t stringType = kRegNone;
    if (ConsumePrefix(line, pos, "\"") || ConsumePrefix(line, pos, "str:\"")) {
        stringType = kRegSz;
    } else if (ConsumePrefix(line, pos, "str(2):\"")) {
        stringType = kRegExpandSz;
    } else if (ConsumePrefix(line, pos, "str(7):\"")) {
        stringType = kRegMultiSz;
    }
    if (stringType != kRegNone) {
        std::u16string units;
        if (!ParseEscaped(line, pos, '"', units)) {
            return false;
        }
        value.type = stringType;
        value.text = Utf16ToProgramText(units);
        // The zero is added after text has been made, so that it appears in data alone: "A" gives
        // the text A and the bytes 41 00 00 00.
        units.push_back(0);
        AppendUnitsLittleEndian(units, value.data);
        return true;
    }
    if (ConsumePrefix(line, pos, "dword:")) {
        uint32_t number = 0;
        int digits = 0;
        for (; pos < line.size() && HexDigit(line[pos]) >= 0; ++pos, ++digits) {
            number = number * 16 + static_cast<uint32_t>(HexDigit(line[pos]));
        }
        SkipBlanks(line, pos);
        // Eight digits fill 32 bits; a longer number may have wrapped in the loop above, but it is
        // rejected here, as is anything but blanks after the digits.
        if (digits == 0 || digits > 8 || pos < line.size()) {
            return false;
        }
        value.type = kRegDword;
        // Lowest byte first: dword:00000008 is stored as 08 00 00 00.
        for (int shift = 0; shift < 32; shift += 8) {
            value.data.push_back(static_cast<unsigned char>(number >> shift));
        }
        return true;
    }
    uint32_t binaryType = kRegNone;
    if (ConsumePrefix(line, pos, "hex:")) {
        binaryType = kRegBinary;
    } else if (ConsumePrefix(line, pos, "hex(")) {
        // The type in the parentheses is itself hexadecimal, so hex(b) is type 11. Types without a
        // constant in the header are kept by number with their bytes.
        uint32_t number = 0;
        int digits = 0;
        for (; pos < line.size() && HexDigit(line[pos]) >= 0; ++pos, ++digits) {
            number = number * 16 + static_cast<uint32_t>(HexDigit(line[pos]));
        }
        if (digits == 0 || digits > 8 || !ConsumePrefix(line, pos, "):")) {
            return false;
        }
        binaryType = number;
    } else {
        return false;
    }
    if (!ParseHexData(line, pos, nextLine, value.data)) {
        return false;
    }
    value.type = binaryType;
    if (IsStringType(binaryType)) {
        value.text = TextOfStringData(value.data);
    }
    return true;
}

}  // namespace

// Two names that differ just in ASCII case are neither less than the other, so the maps treat them
// as one entry.
bool RegistryNameLess::operator()(std::string_view a, std::string_view b) const {
    return LessIgnoringAsciiCase(a, b);
}

// An empty name finds the default value. The pointer is into the map and lasts as long as that
// entry does.
const RegistryValue* RegistryKey::FindValue(std::string_view valueName) const {
    auto it = values.find(valueName);
    return it == values.end() ? nullptr : &it->second;
}

// The path gets the same normalising as the keys did when read, so extra or trailing backslashes
// do not matter.
const RegistryKey* WineRegistry::FindKey(std::string_view path) const {
    auto it = keys.find(NormaliseKeyPath(path));
    return it == keys.end() ? nullptr : &it->second;
}

bool ReadWineRegistry(std::istream& in, WineRegistry& registry) {
    // Cleared before the header check, so a rejected input leaves no keys from an earlier read.
    registry.keys.clear();
    std::string line;
    LineReader lines(in);
    // The main loop and ParseHexData draw from this one reader, so a continuation line used by a
    // value is not seen again as a line of its own.
    const auto nextLine = [&lines](std::string& text) { return lines.Next(text); };
    if (!nextLine(line) || std::string_view(line).substr(0, kHeader.size()) != kHeader) {
        return false;
    }
    // Points into registry.keys; it stays valid while more keys are added because std::map does
    // not move its entries.
    RegistryKey* current = nullptr;
    while (nextLine(line)) {
        const std::string_view text = line;
        size_t pos = 0;
        SkipBlanks(text, pos);
        if (pos >= text.size()) {
            continue;
        }
        const char first = text[pos];
        if (first == '[') {
            ++pos;
            std::u16string units;
            current = nullptr;  // values after a broken header belong to no key
            if (ParseEscaped(text, pos, ']', units)) {
                // Unescaping comes before normalising: the doubled backslash in the file is one
                // separator, and the time after the bracket is left unread.
                const std::string name = Utf16ToProgramText(units);
                auto [it, inserted] =
                    registry.keys.try_emplace(NormaliseKeyPath(name), RegistryKey{});
                // A key met again keeps the spelling of its first header and goes on collecting
                // values in the same entry.
                if (inserted) {
                    it->second.name = name;
                }
                current = &it->second;
            }
        } else if (first == '@' || first == '"') {
            std::string name;
            RegistryValue value;
            // ParseValue has to run even without a current key, since it also uses up the
            // continuation lines of hex data. Hence its place before the test of current.
            if (ParseValue(text, pos, nextLine, name, value) && current) {
                // When a value name comes twice in a key, the later value replaces the earlier
                // one.
                current->values.insert_or_assign(std::move(name), std::move(value));
            }
        }
        // Comments (";"), options ("#time=", "#arch=", ...) and stray lines carry no values.
    }
    return true;
}

std::string Utf16ToProgramText(std::u16string_view units) {
    std::string out;
    out.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        const char16_t unit = units[i];
        // Windows-1252 is tried first, so the euro sign U+20AC becomes the single byte 0x80; what
        // follows builds UTF-8 for the rest.
        if (unsigned char byte = 0; Utf16ToWindows1252(unit, byte)) {
            out.push_back(static_cast<char>(byte));
            continue;
        }
        uint32_t codePoint = unit;
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            // Joins a surrogate pair: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
            // The extra step of i passes over the low half.
            codePoint = 0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            out.push_back('?');
            continue;
        }
        // The branches write all bytes but the last, which the line after them adds for every
        // length: U+0416 becomes D0 here and 96 there. There is no one-byte form, as ASCII is
        // expected to have been taken by the code page above.
        if (codePoint < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        } else if (codePoint < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
            out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
            out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        }
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
    return out;
}

/*
 * Converts between Windows-1252 bytes and UTF-16 units, and decodes UTF-8 strictly. One table
 * serves both directions of the code page: indexed by byte one way, searched by value the other.
 * UTF-8 validation is the decoder run repeatedly until the text ends or a sequence fails.
 */
#include "simulator/code_page.h"

#include <cstdint>

namespace {

// What the bytes 0x80 to 0x9F stand for; the rest of the code page is Latin-1.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

char16_t Windows1252ToUtf16(unsigned char byte) {
    if (byte >= 0x80 && byte < 0xA0) {
        return kHighControls[byte - 0x80];
    }
    return static_cast<char16_t>(byte);
}

bool Utf16ToWindows1252(char16_t unit, unsigned char& byte) {
    // Units 0x80 to 0x9F must go through the table: unit 0x80 has no byte, as byte 0x80 means
    // 0x20AC, while 0x81 is found there as itself.
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) {
        byte = static_cast<unsigned char>(unit);
        return true;
    }
    for (unsigned char i = 0; i < 32; ++i) {
        if (kHighControls[i] == unit) {
            byte = static_cast<unsigned char>(0x80 + i);
            return true;
        }
    }
    return false;
}

bool DecodeUtf8(std::string_view text, size_t& pos, char32_t& codePoint) {
    if (pos >= text.size()) {
        return false;
    }
    const auto lead = static_cast<unsigned char>(text[pos]);
    size_t length = 0;
    uint32_t value = 0;
    uint32_t minimum = 0;
    if (lead < 0x80) {
        length = 1;
        value = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        minimum = 0x10000;
    } else {
        // Stray continuation bytes land here, as do 0xC0 and 0xC1, which could only begin overlong
        // forms.
        return false;
    }
    if (text.size() - pos < length) {
        return false;
    }
    for (size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[pos + k]);
        if ((next & 0xC0) != 0x80) {
            return false;
        }
        // Each continuation byte adds six bits: E2 82 AC gives 0x2, 0x82, then 0x20AC.
        value = (value << 6) | (next & 0x3F);
    }
    // The lead byte alone cannot exclude these: E0 80 80 yields 0, below the three-byte minimum
    // 0x800.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return false;
    }
    codePoint = static_cast<char32_t>(value);
    pos += length;
    return true;
}

bool IsValidUtf8(std::string_view bytes) {
    size_t pos = 0;
    char32_t codePoint = 0;
    // Empty text is valid; each success advances `pos`, so the loop ends.
    while (pos < bytes.size()) {
        if (!DecodeUtf8(bytes, pos, codePoint)) {
            return false;
        }
    }
    return true;
}

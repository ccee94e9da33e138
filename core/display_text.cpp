/*
 * Converts bytes to UTF-16 or UTF-8 for showing. Both functions judge the string as a whole, so
 * one invalid byte makes all of it read as Windows-1252.
 */
#include "core/display_text.h"

#include "simulator/code_page.h"

std::u16string ToDisplayUtf16(const std::string& bytes) {
    std::u16string text;
    text.reserve(bytes.size());
    if (!IsValidUtf8(bytes)) {
        for (char c : bytes) {
            text.push_back(Windows1252ToUtf16(static_cast<unsigned char>(c)));
        }
        return text;
    }
    size_t pos = 0;
    char32_t codePoint = 0;
    while (pos < bytes.size() && DecodeUtf8(bytes, pos, codePoint)) {
        // Code points from U+10000 up need a surrogate pair: U+1F600 leaves 0xF600, whose upper
        // bits give D83D and lower ten bits DE00.
        if (codePoint >= 0x10000) {
            codePoint -= 0x10000;
            text.push_back(static_cast<char16_t>(0xD800 + (codePoint >> 10)));
            text.push_back(static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF)));
        } else {
            text.push_back(static_cast<char16_t>(codePoint));
        }
    }
    return text;
}

std::string ToDisplayUtf8(const std::string& bytes) {
    if (IsValidUtf8(bytes)) {
        return bytes;
    }
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        // Every Windows-1252 character is below U+10000: at most three bytes.
        const char16_t unit = Windows1252ToUtf16(static_cast<unsigned char>(c));
        if (unit < 0x80) {
            text += static_cast<char>(unit);
        } else if (unit < 0x800) {
            // Two bytes carry five and six bits: E9 (U+00E9) becomes C3 A9.
            text += static_cast<char>(0xC0 | (unit >> 6));
            text += static_cast<char>(0x80 | (unit & 0x3F));
        } else {
            // Three bytes carry four, six and six bits: the euro sign, 80 in Windows-1252 and
            // U+20AC, becomes E2 82 AC.
            text += static_cast<char>(0xE0 | (unit >> 12));
            text += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (unit & 0x3F));
        }
    }
    return text;
}

/*
 * Turns bytes into UTF-16 in one of two ways, chosen once for the whole text: a single invalid
 * sequence sends every byte through Windows-1252.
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
        if (codePoint >= 0x10000) {
            // A surrogate pair carries 20 bits: U+1F600 leaves 0xF600, split into 0xD83D and
            // 0xDE00.
            codePoint -= 0x10000;
            text.push_back(static_cast<char16_t>(0xD800 + (codePoint >> 10)));
            text.push_back(static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF)));
        } else {
            text.push_back(static_cast<char16_t>(codePoint));
        }
    }
    return text;
}

/*
 * Checks the conversion between Windows-1252 bytes and UTF-16 units in both directions, and the
 * test for valid UTF-8.
 */
#include "simulator/code_page.h"

#include <gtest/gtest.h>

TEST(CodePage, MapsEveryWindows1252ByteAndBack) {
    EXPECT_EQ(Windows1252ToUtf16(0x41), u'A');
    EXPECT_EQ(Windows1252ToUtf16(0x80), u'\u20AC');
    // Windows-1252 assigns no character to 0x8D; it maps to the control character of the same
    // number, so that this byte survives the way back too.
    EXPECT_EQ(Windows1252ToUtf16(0x8D), u'\u008D');
    EXPECT_EQ(Windows1252ToUtf16(0xE9), u'\u00E9');
    // An int, since an unsigned char would wrap to 0 and never reach 256.
    for (int byte = 0; byte < 256; ++byte) {
        unsigned char back = 0;
        ASSERT_TRUE(Utf16ToWindows1252(Windows1252ToUtf16(static_cast<unsigned char>(byte)), back))
            << byte;
        EXPECT_EQ(back, byte);
    }
    unsigned char none = 0;
    // A character outside the code page is refused, not replaced by a similar letter.
    EXPECT_FALSE(Utf16ToWindows1252(u'\u0100', none));
}

TEST(CodePage, AcceptsOnlyValidShortestFormUtf8) {
    const struct {
        const char* bytes;
        bool valid;
    } cases[] = {
        {"Z\xC3\xBCrich", true},     {"\xF0\x9F\x9B\xAB", true},
        {"Z\xFCrich", false},        {"\xC3", false},
        {"\xC0\xAF", false},          // an overlong slash
        {"\xED\xA0\x80", false},      // a surrogate
        {"\xF4\x90\x80\x80", false},  // past U+10FFFF
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.bytes;
    }
}

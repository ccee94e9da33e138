#include "simulator/ascii_text.h"

#include <gtest/gtest.h>

#include <string>

// Names are bytes as read: only A-Z and a-z may change, so a Windows-1252
// "é" (0xE9) or a UTF-8 "é" (0xC3 0xA9) must come out as it went in.
TEST(AsciiText, ChangesTheCaseOfAsciiLettersOnly) {
    const struct {
        std::string text;
        std::string upper;
        std::string lower;
    } cases[] = {
        {"Boeing 747-400", "BOEING 747-400", "boeing 747-400"},
        {"caf\xE9 Caf\xC9", "CAF\xE9 CAF\xC9", "caf\xE9 caf\xC9"},
        {"Z\xC3\xBCrich", "Z\xC3\xBCRICH", "z\xC3\xBCrich"},
        // The neighbours of the letter ranges.
        {"@[`{", "@[`{", "@[`{"},
        {std::string("a\0Z", 3), std::string("A\0Z", 3), std::string("a\0z", 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ToUpperAscii(c.text), c.upper);
        EXPECT_EQ(ToLowerAscii(c.text), c.lower);
    }
}

TEST(AsciiText, ComparesWithoutRegardToAsciiCase) {
    const struct {
        const char* a;
        const char* b;
        bool equal;
        bool less;  // a before b
    } cases[] = {
        {"notepad.EXE", "NOTEPAD.exe", true, false},
        {"", "", true, false},
        {"WEEK", "WEE", false, false},
        {"WEE", "week", false, true},
        // 0xE9 and 0xC9 are "é" and "É" in Windows-1252, yet not ASCII letters.
        {"caf\xE9", "CAF\xC9", false, false},
        // Lowered, "_" (0x5F) sorts before "a" and "A" alike, and every byte
        // above 0x7F after all ASCII.
        {"_x", "Ax", false, true},
        {"_x", "ax", false, true},
        {"z", "\xE9", false, true},
        {"[", "Z", false, true},
        {"Z", "[", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " | " + c.b);
        EXPECT_EQ(EqualsIgnoringAsciiCase(c.a, c.b), c.equal);
        EXPECT_EQ(EqualsIgnoringAsciiCase(c.b, c.a), c.equal);
        EXPECT_EQ(LessIgnoringAsciiCase(c.a, c.b), c.less);
        if (c.equal) {
            EXPECT_FALSE(LessIgnoringAsciiCase(c.b, c.a));
        }
    }
}

TEST(AsciiText, TrimsItsOwnSetOfBlanksAtBothEndsOnly) {
    const struct {
        std::string text;
        std::string spacesAndTabs;
        std::string whitespace;
    } cases[] = {
        {" \t\r\n\v\fa b\f\v\n\r\t ", "\r\n\v\fa b\f\v\n\r", "a b"},
        {"\t a \t", "a", "a"},
        {"   ", "", ""},
        {"", "", ""},
        // A non-breaking space (0xA0 in Windows-1252) is not a blank.
        {"\xA0x\xA0", "\xA0x\xA0", "\xA0x\xA0"},
        {std::string("\0x\0", 3), std::string("\0x\0", 3), std::string("\0x\0", 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TrimSpacesAndTabs(c.text), c.spacesAndTabs);
        EXPECT_EQ(TrimAsciiWhitespace(c.text), c.whitespace);
    }
    for (int byte = 0; byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        const bool whitespace = c == ' ' || (byte >= '\t' && byte <= '\r');
        EXPECT_EQ(IsAsciiWhitespace(c), whitespace) << byte;
        EXPECT_EQ(IsAsciiWhitespaceExceptLineFeed(c), whitespace && c != '\n') << byte;
        EXPECT_EQ(IsSpaceOrTab(c), c == ' ' || c == '\t') << byte;
    }
}

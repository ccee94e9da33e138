/*
 * Checks that LeadingInteger skips blanks, takes a sign and digits, ignores what follows, gives 0
 * without digits, and stops at the int32_t limits.
 */
#include "core/text.h"

#include <gtest/gtest.h>

#include <sstream>

TEST(LeadingInteger, ReadsLikeTheCLibrary) {
    const struct {
        const char* text;
        int32_t expected;
    } cases[] = {
        {"00000042", 42},
        {"  -17x", -17},
        {"+8", 8},
        {"", 0},
        {"abc", 0},
        {"12 34", 12},
        {"99999999999", 2147483647},
        {"-99999999999", -2147483647 - 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LeadingInteger(c.text), c.expected) << c.text;
    }
}

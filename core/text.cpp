/*
 * Reads a number from the front of a text without ever failing.
 */
#include "core/text.h"

#include <limits>

int32_t LeadingInteger(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsAsciiWhitespace(text[i])) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int64_t value = 0;
    // One past the 32-bit maximum, so that -2147483648 keeps its value; a positive 2147483648 is
    // lowered at the end.
    constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Clamping at each digit keeps the next multiplication within 64 bits.
        if (value > kLimit) {
            value = kLimit;
        }
    }
    if (negative) {
        value = -value;
    }
    if (value > std::numeric_limits<int32_t>::max()) {
        value = std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(value);
}

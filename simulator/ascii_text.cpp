/*
 * Changes case, compares and trims text byte by byte, without consulting the locale. Case changes
 * and comparisons go through two single-character helpers, and both trims share one template that
 * takes the blank test. A trimmed result is a view into the caller's text, valid only while that
 * storage is.
 */
#include "simulator/ascii_text.h"

namespace {

char UpperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Moves both ends inward to the first non-blank: " a b\t" gives begin 1 and end 4, so "a b". Text
// of blanks alone ends with begin == end, an empty view.
template <typename IsBlank>
std::string_view Trim(std::string_view text, IsBlank isBlank) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && isBlank(text[begin])) {
        ++begin;
    }
    while (end > begin && isBlank(text[end - 1])) {
        --end;
    }
    return text.substr(begin, end - begin);
}

}  // namespace

std::string ToUpperAscii(std::string_view text) {
    std::string upper;
    AssignUpperAscii(text, upper);
    return upper;
}

void AssignUpperAscii(std::string_view text, std::string& upper) {
    upper.assign(text);
    for (char& c : upper) {
        c = UpperAscii(c);
    }
}

std::string ToLowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        c = LowerAscii(c);
    }
    return lower;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    // Changing case keeps the length; this check also keeps b[i] in range below.
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (UpperAscii(a[i]) != UpperAscii(b[i])) {
            return false;
        }
    }
    return true;
}

bool LessIgnoringAsciiCase(std::string_view a, std::string_view b) {
    const size_t common = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < common; ++i) {
        // Unsigned, because a signed char would sort bytes from 0x80 up before ASCII.
        const auto x = static_cast<unsigned char>(LowerAscii(a[i]));
        const auto y = static_cast<unsigned char>(LowerAscii(b[i]));
        if (x != y) {
            return x < y;
        }
    }
    // A prefix sorts first, "ab" before "ABC"; equal texts give false, as std::sort requires.
    return a.size() < b.size();
}

bool IsSpaceOrTab(char c) {
    return c == ' ' || c == '\t';
}

bool IsAsciiWhitespace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

bool IsAsciiWhitespaceExceptLineFeed(char c) {
    return c != '\n' && IsAsciiWhitespace(c);
}

std::string_view TrimSpacesAndTabs(std::string_view text) {
    return Trim(text, IsSpaceOrTab);
}

std::string_view TrimAsciiWhitespace(std::string_view text) {
    return Trim(text, IsAsciiWhitespace);
}

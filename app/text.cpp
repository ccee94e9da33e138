/*
 * Text helpers that work on bytes with fixed ASCII rules, so results don't change with the locale.
 * They cover trimming and upper-casing, reading lines from files opened in binary mode, lenient
 * number parsing, and the encoding checks and conversions for single bytes and whole strings.
 */
#include "app/text.h"

#include <filesystem>
#include <limits>
#include <system_error>

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

}  // namespace

// The result is a view into the caller's text, valid only as long as that text; all-blank input
// gives an empty view.
std::string_view TrimBlanks(std::string_view text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsBlank(text[begin])) {
        ++begin;
    }
    while (end > begin && IsBlank(text[end - 1])) {
        --end;
    }
    return text.substr(begin, end - begin);
}

std::string ToUpperAscii(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return upper;
}

bool OpenForReading(const std::string& fileName, std::ifstream& in) {
    std::error_code error;
    // On Linux a stream can open a directory and fail only at the first read, so it is refused
    // here. The error code keeps a failed lookup from throwing; the open below then decides.
    if (std::filesystem::is_directory(fileName, error)) {
        return false;
    }
    in.open(fileName, std::ios::binary);
    return in.is_open();
}

bool ReadTextLine(std::istream& in, std::string& line) {
    if (!std::getline(in, line)) {
        return false;
    }
    // Binary mode leaves the '\r' of a "\r\n" ending in place. Just one is removed, and a last
    // line without a newline is still returned.
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return true;
}

// Parsing stops at the first non-digit, so " -12abc" gives -12 and text without leading digits
// gives 0.
int32_t LeadingInteger(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int64_t value = 0;
    // One above the largest int32_t, so that "-2147483648" keeps its exact value; the positive
    // side is cut to 2147483647 at the end. Clamping after each digit keeps the int64_t from
    // overflowing however many digits follow.
    constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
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

char16_t Windows1252ToUtf16(unsigned char byte) {
    static constexpr char16_t kHighControls[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    // Only 0x80 to 0x9F differ from Unicode: 0x80 becomes 0x20AC, while 0x81, which has no
    // character assigned, maps to itself.
    if (byte >= 0x80 && byte < 0xA0) {
        return kHighControls[byte - 0x80];
    }
    return static_cast<char16_t>(byte);
}

bool IsValidUtf8(std::string_view bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        size_t length = 0;
        uint32_t codePoint = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            codePoint = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            codePoint = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            codePoint = lead & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text is invalid; this also keeps the loop below
        // within bounds.
        if (bytes.size() - i < length) {
            return false;
        }
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        // Indexed by sequence length, to reject overlong forms: E0 80 80 decodes to 0, below the
        // 0x800 that three bytes require. Surrogates such as ED A0 80 (0xD800) are refused too.
        const uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (codePoint < smallest[length] || codePoint > 0x10FFFF ||
            (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

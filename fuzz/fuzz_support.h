#pragma once

// What every fuzz target shares: a check that stops the run with the broken
// property and the input's size (libFuzzer then saves the input), and quiet
// stand-ins for the windows the readers talk to.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/window_sink.h"
#include "simulator/message_presenter.h"

// A property that must hold for every input; libFuzzer keeps the input that
// broke it as a crash file.
#define FUZZ_CHECK(condition)                                                                     \
    do {                                                                                          \
        if (!(condition)) {                                                                       \
            std::fprintf(stderr, "%s:%d: property broken: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                         \
        }                                                                                         \
    } while (false)

namespace fuzz_support {

inline std::string_view AsText(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// The same text with every bare LF turned into CR LF: the readers promise to
// read both line ends alike.
inline std::string WithCrLf(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) {
            out.push_back('\r');
        }
        out.push_back(text[i]);
    }
    return out;
}

// The lines of a text as the readers take them, without their ends: a line
// ends at LF, at CR LF or at a lone CR, and a last line without an end counts
// too. Written apart from the program's line reader, to hold it to that.
inline std::vector<std::string> ModelLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return lines;
}

// The pieces of an input that feeds several files at once, split at the
// ASCII record separator, which none of the formats gives a meaning. Always
// `count` pieces: missing ones are empty, a surplus stays in the last.
inline std::vector<std::string> SplitParts(std::string_view input, size_t count) {
    std::vector<std::string> parts;
    while (parts.size() + 1 < count) {
        const size_t separator = input.find('\x1e');
        if (separator == std::string_view::npos) {
            break;
        }
        parts.emplace_back(input.substr(0, separator));
        input.remove_prefix(separator + 1);
    }
    parts.emplace_back(input);
    parts.resize(count);
    return parts;
}

// Swallows the messages that belong to no window, so that a refused input
// costs no terminal output.
class QuietPresenter : public MessagePresenter {
  public:
    QuietPresenter() { InstallMessagePresenter(this); }
    void ShowMessage(const std::string&, const std::string&, MessageIcon) override {}
};

}  // namespace fuzz_support

/*
 * Converts text to CR LF line ends and moves whole files between memory and disk. Both file
 * functions work in binary mode, so the bytes, line ends included, are stored and returned
 * unchanged on every platform.
 */
#include "tools/make_sample_sim/sample_files.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fs = std::filesystem;

std::string CrLfLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

std::string ToCrLf(std::string_view text) {
    std::string out;
    // Only a guess at the added CRs, one for every 16 characters; a longer result still grows as
    // needed.
    out.reserve(text.size() + text.size() / 16);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        out += line;
        out += "\r\n";
        // For a last line without a line end this goes one past the size and ends the loop. Empty
        // text never enters it and stays empty.
        start = end + 1;
    }
    return out;
}

void WriteFileBytes(const fs::path& path, std::string_view bytes) {
    if (path.has_parent_path()) {
        fs::create_directories(path.parent_path());
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes what is still buffered, so a full disk shows in the stream state only after
    // this; the test has to follow it.
    out.close();
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

std::string ReadFileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path.string());
    }
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) {
        throw std::runtime_error("cannot read " + path.string());
    }
    return bytes;
}

#include "simulator/line_reader.h"

#include <cerrno>
#include <cstring>
#include <ios>
#include <system_error>

namespace {

// Large enough that a reader spends its time on the lines, not on the calls
// that fetch them; small enough for the thousands of aircraft.cfg files.
constexpr size_t kBlockSize = 32768;

// The stream's own storage for the errno of the read that failed: the stream
// itself keeps only that it failed, not why.
const int kReadErrorSlot = std::ios_base::xalloc();

// A file buffer reports a failed read(2) by throwing, with the errno as the
// failure's code (libstdc++'s "basic_filebuf::xsgetn error reading the
// file"); any other stream buffer may throw what it likes.
int ErrorOf(const std::ios_base::failure& failure) {
    const std::error_code code = failure.code();
    if (code.category() == std::generic_category() || code.category() == std::system_category()) {
        return code.value();
    }
    return EIO;
}

void MarkFailed(std::istream& in, int error) {
    in.iword(kReadErrorSlot) = error;
    in.setstate(std::ios_base::badbit);
}

}  // namespace

LineReader::LineReader(std::istream& in) : in_(in), block_(kBlockSize, '\0') {}

bool LineReader::Refill() {
    pos_ = end_ = 0;
    carriageReturnStale_ = true;
    std::streambuf* buffer = in_.rdbuf();
    if (!in_.good() || buffer == nullptr) {
        return false;
    }
    std::streamsize got = 0;
    try {
        got = buffer->sgetn(block_.data(), static_cast<std::streamsize>(block_.size()));
    } catch (const std::ios_base::failure& failure) {
        MarkFailed(in_, ErrorOf(failure));
        return false;
    } catch (...) {
        MarkFailed(in_, EIO);
        return false;
    }
    if (got <= 0) {
        in_.setstate(std::ios_base::eofbit);
        return false;
    }
    end_ = static_cast<size_t>(got);
    return true;
}

void LineReader::FindCarriageReturn() {
    const void* found = std::memchr(block_.data() + pos_, '\r', end_ - pos_);
    carriageReturn_ =
        found ? static_cast<size_t>(static_cast<const char*>(found) - block_.data()) : end_;
    carriageReturnStale_ = false;
}

bool LineReader::Next(std::string& line) {
    line.clear();
    lineEnded_ = false;
    bool any = false;
    while (!finished_) {
        if (pos_ == end_ && !Refill()) {
            finished_ = true;
            // A last line without a line end counts, but not after a failure.
            return any && !in_.bad();
        }
        if (afterCarriageReturn_) {
            afterCarriageReturn_ = false;
            if (block_[pos_] == '\n') {
                ++pos_;
                continue;
            }
        }
        if (carriageReturnStale_ || carriageReturn_ < pos_) {
            FindCarriageReturn();
        }
        const char* begin = block_.data() + pos_;
        const void* lineFeed = std::memchr(begin, '\n', carriageReturn_ - pos_);
        const size_t stop =
            lineFeed ? static_cast<size_t>(static_cast<const char*>(lineFeed) - block_.data())
                     : carriageReturn_;
        line.append(begin, stop - pos_);
        if (stop == end_) {
            any = true;
            pos_ = end_;
            continue;
        }
        afterCarriageReturn_ = block_[stop] == '\r';
        pos_ = stop + 1;
        lineEnded_ = true;
        return true;
    }
    return false;
}

bool ReadToTheEnd(std::istream& in, const std::string& fileName, std::string& error) {
    if (!in.bad()) {
        return true;
    }
    // A reader that used the stream itself leaves no errno here.
    const long code = in.iword(kReadErrorSlot);
    error =
        "cannot read " + fileName + ": " + std::strerror(code != 0 ? static_cast<int>(code) : EIO);
    return false;
}

#pragma once

#include <algorithm>
#include <cstddef>
#include <ios>
#include <streambuf>
#include <string>
#include <utility>

namespace testing_support {

// A stream buffer that breaks partway, the cheapest way to see what a reader
// or writer does when the disk gives out: one that takes a number of bytes
// and then refuses every further one, as a disk that fills up, or one that
// gives a number of bytes and then fails, as a file that cannot be read to
// its end (which a reader must not take for the end of the file).
class FailingBuffer : public std::streambuf {
  public:
    // Takes `room` bytes, kept in `written`.
    static FailingBuffer TakingOnly(size_t room) { return FailingBuffer(room, std::string()); }
    // Gives `bytes`, then throws as a read error does.
    static FailingBuffer GivingOnly(std::string bytes) {
        return FailingBuffer(0, std::move(bytes));
    }

    FailingBuffer(const FailingBuffer&) = delete;
    FailingBuffer& operator=(const FailingBuffer&) = delete;

    std::string written;

  protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) {
            return traits_type::not_eof(c);
        }
        if (written.size() >= room_) {
            return traits_type::eof();
        }
        written.push_back(traits_type::to_char_type(c));
        return c;
    }
    std::streamsize xsputn(const char* bytes, std::streamsize count) override {
        const size_t taken = std::min(static_cast<size_t>(count), room_ - written.size());
        written.append(bytes, taken);
        return static_cast<std::streamsize>(taken);
    }
    int_type underflow() override { throw std::ios_base::failure("Input/output error"); }

  private:
    FailingBuffer(size_t room, std::string bytes) : room_(room), readable_(std::move(bytes)) {
        setg(readable_.data(), readable_.data(), readable_.data() + readable_.size());
    }

    size_t room_;
    std::string readable_;
};

}  // namespace testing_support

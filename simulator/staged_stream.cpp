/*
 * Collects stream output in a 64 KiB buffer and appends it to the staged file when the buffer is
 * full, flushed or committed. The first append error is kept, so later writes fail too and Commit
 * can report it.
 */
#include "simulator/staged_stream.h"

#include <string_view>
#include <utility>

namespace {

// Large enough that a report's lines reach the file in few writes.
constexpr size_t kRoom = size_t{1} << 16;

}  // namespace

StagedFileStream::Buffer::Buffer(StagedFile& file) : file_(file), room_(kRoom) {
    setp(room_.data(), room_.data() + room_.size());
}

bool StagedFileStream::Buffer::Drain() {
    if (!error_.empty()) {
        return false;
    }
    const std::string_view held(pbase(), static_cast<size_t>(pptr() - pbase()));
    // Resetting the pointers leaves the bytes in room_, so `held` stays valid for Append.
    setp(room_.data(), room_.data() + room_.size());
    if (!held.empty() && !file_.Append(held, error_)) {
        return false;
    }
    return true;
}

StagedFileStream::Buffer::int_type StagedFileStream::Buffer::overflow(int_type c) {
    if (!Drain()) {
        return traits_type::eof();
    }
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

// What does not fit goes straight to the file, after what is held.
std::streamsize StagedFileStream::Buffer::xsputn(const char* bytes, std::streamsize count) {
    // With 65,000 bytes held, 536 more still fit; 600 drain the buffer first and then bypass it,
    // which keeps the order.
    if (count <= epptr() - pptr()) {
        traits_type::copy(pptr(), bytes, static_cast<size_t>(count));
        pbump(static_cast<int>(count));
        return count;
    }
    if (!Drain() || !file_.Append(std::string_view(bytes, static_cast<size_t>(count)), error_)) {
        return 0;
    }
    return count;
}

int StagedFileStream::Buffer::sync() {
    return Drain() ? 0 : -1;
}

// The base starts without a buffer because buffer_ is built after it; Open attaches it.
StagedFileStream::StagedFileStream(std::filesystem::path target)
    : std::ostream(nullptr), file_(std::move(target)), buffer_(file_) {
    setstate(std::ios::badbit);
}

bool StagedFileStream::Open(std::string& error) {
    if (!file_.Open(error)) {
        return false;
    }
    rdbuf(&buffer_);
    clear();
    return true;
}

bool StagedFileStream::Commit(std::string& error) {
    // Drained directly rather than through the stream, so an earlier write error surfaces here
    // even if the caller never checked the stream.
    if (!buffer_.Drain()) {
        error = buffer_.error().empty() ? "nothing was written for " + file_.target().string()
                                        : buffer_.error();
        return false;
    }
    return file_.Finish(error) && file_.Commit(error);
}

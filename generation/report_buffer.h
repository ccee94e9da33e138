#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// The report of a generation while its lines are written, piece by piece, in
// place: most lines are put together from a handful of known texts, and
// writing them straight into one growing buffer, handed to the stream now
// and then, costs far less than a string per line.
class ReportBuffer {
  public:
    void Put(std::string_view text) {
        Copy(Room(text.size()), text);
        used_ += text.size();
    }
    void Put(char c) {
        *Room(1) = c;
        ++used_;
    }
    // For a line written piece by piece: room for `most` bytes at the end,
    // then Copy into it, then Commit up to where the copying ended. Nothing
    // else may be put in between.
    char* Reserve(size_t most) { return Room(most); }
    // Copies `text` to `to` and returns the end of the copy.
    static char* Copy(char* to, std::string_view text) {
        CopyBytes(to, text.data(), text.size());
        return to + text.size();
    }
    void Commit(const char* end) { used_ = static_cast<size_t>(end - storage_.data()); }

    size_t size() const { return used_; }
    std::string_view View() const { return std::string_view(storage_.data(), used_); }
    // Empties the buffer and keeps its room for the next piece.
    void Clear() { used_ = 0; }

  private:
    // Copies of a few bytes, which most pieces of a report line are, done
    // inline rather than by a call: BM_Generate runs some 2 % faster so.
    static void CopyBytes(char* to, const char* from, size_t size) {
        if (size >= 8 && size <= 16) {
            CopyEnds<uint64_t>(to, from, size);
        } else if (size >= 4 && size < 8) {
            CopyEnds<uint32_t>(to, from, size);
        } else if (size < 4) {
            for (size_t i = 0; i < size; ++i) {
                to[i] = from[i];
            }
        } else {
            std::memcpy(to, from, size);
        }
    }
    // A copy of between one and two words as its first and its last word,
    // which overlap when `size` is less than two.
    template <class Word>
    static void CopyEnds(char* to, const char* from, size_t size) {
        Word head;
        Word tail;
        std::memcpy(&head, from, sizeof(Word));
        std::memcpy(&tail, from + size - sizeof(Word), sizeof(Word));
        std::memcpy(to, &head, sizeof(Word));
        std::memcpy(to + size - sizeof(Word), &tail, sizeof(Word));
    }

    char* Room(size_t more) {
        if (used_ + more > storage_.size()) {
            storage_.resize(std::max(2 * storage_.size(), used_ + more));
        }
        return storage_.data() + used_;
    }

    std::string storage_;
    size_t used_ = 0;
};

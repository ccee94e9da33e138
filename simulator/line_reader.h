#pragma once

#include <cstddef>
#include <istream>
#include <string>

// The one way every text file is read line by line. A line ends at a line
// feed, a carriage return and line feed, or a carriage return alone, so files
// from any system read alike (CR CR LF is so a line and then an empty line).
// A read that fails ends the lines as the end of the input does, and must
// never pass for a shorter file: the stream is then left with badbit set and
// the failure's errno kept with it, for ReadToTheEnd to tell.
//
//   LineReader lines(in);
//   while (lines.Next(line)) { ... }
//   if (!ReadToTheEnd(in, "air_nat.cfg", error)) { ... refuse, naming the file ... }
//
// It reads ahead of the line it gives, in blocks, so nothing else may read
// from the stream while it is in use.
class LineReader {
  public:
    explicit LineReader(std::istream& in);
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // The next line, without its line end. False at the end of the input and
    // when a read fails. A last line without a line end still counts.
    bool Next(std::string& line);

    // Whether the line Next gave last had a line end; a file cut short in its
    // last line has none, where its writer always ends every line.
    bool LineEnded() const { return lineEnded_; }

  private:
    bool Refill();
    void FindCarriageReturn();

    std::istream& in_;
    std::string block_;
    size_t pos_ = 0;
    size_t end_ = 0;
    // Where the next carriage return of the block is (end_ when none), known
    // only while not stale; a file with bare line feeds is so searched for one
    // once per block, not once per line.
    size_t carriageReturn_ = 0;
    bool carriageReturnStale_ = true;
    bool afterCarriageReturn_ = false;  // a line feed next belongs to it
    bool finished_ = false;
    bool lineEnded_ = false;
};

// After the lines of `in` were read: true when the input was read to its end.
// When a read failed instead, false with `error` naming `fileName` and the
// reason ("cannot read air_nat.cfg: Input/output error").
bool ReadToTheEnd(std::istream& in, const std::string& fileName, std::string& error);

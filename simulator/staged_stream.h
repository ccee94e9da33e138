#pragma once

#include <filesystem>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "simulator/file_io.h"

// A file too large to hold in memory that must still never be seen half
// written (report.txt): streamed into a StagedFile beside its target, and put
// in place by Commit once it is complete. Without Commit the target stays as
// it was and the temporary file goes.
class StagedFileStream : public std::ostream {
  public:
    explicit StagedFileStream(std::filesystem::path target);
    StagedFileStream(const StagedFileStream&) = delete;
    StagedFileStream& operator=(const StagedFileStream&) = delete;

    // Creates the temporary file; false with a reason. Until then, and after
    // a failed write, the stream is in the failed state.
    bool Open(std::string& error);

    // Writes what is left, flushes the file to the disk and renames it over
    // the target; false with the reason of the first thing that failed.
    bool Commit(std::string& error);

  private:
    class Buffer : public std::streambuf {
      public:
        explicit Buffer(StagedFile& file);
        bool Drain();
        const std::string& error() const { return error_; }

      protected:
        int_type overflow(int_type c) override;
        std::streamsize xsputn(const char* bytes, std::streamsize count) override;
        int sync() override;

      private:
        StagedFile& file_;
        std::vector<char> room_;
        std::string error_;
    };

    StagedFile file_;
    Buffer buffer_;
};

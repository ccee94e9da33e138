#pragma once

#include <sys/resource.h>

#include <csignal>

namespace testing_support {

// Lets files grow to `bytes` for the life of the guard (ulimit -f), the way
// to make a write break off halfway on a real file, even for root. What a
// write past the limit does is the signal's business: FailTheWrite ignores it,
// so the write fails with EFBIG, as it should in the program itself;
// EndTheProcess restores its default for the programs started meanwhile, so
// that a program that does not ignore it dies as it would at a terminal.
class FileSizeLimit {
  public:
    enum class Past { FailTheWrite, EndTheProcess };

    explicit FileSizeLimit(rlim_t bytes, Past past = Past::FailTheWrite)
        : previousHandler_(std::signal(SIGXFSZ, past == Past::FailTheWrite ? SIG_IGN : SIG_DFL)) {
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    void (*previousHandler_)(int);
    rlimit previous_{};
};

}  // namespace testing_support

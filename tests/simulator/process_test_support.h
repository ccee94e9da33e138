#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "tests/support/test_support.h"

namespace testing_support {

// Writes an executable shell script; the program runs it through its #! line.
inline void WriteScript(const std::filesystem::path& path, const std::string& body) {
    WriteFile(path, "#!/bin/sh\n" + body);
    std::filesystem::permissions(path, std::filesystem::perms::owner_all |
                                           std::filesystem::perms::group_read |
                                           std::filesystem::perms::group_exec);
}

// Sends this process's standard output to a file for the life of the guard, so
// that a started program writing to the inherited output can be read back.
class StandardOutputCapture {
  public:
    explicit StandardOutputCapture(const std::filesystem::path& file) {
        std::fflush(stdout);
        saved_ = fcntl(1, F_DUPFD_CLOEXEC, 3);
        const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (saved_ < 0 || fd < 0 || dup2(fd, 1) < 0) {
            throw std::runtime_error("cannot capture standard output");
        }
        close(fd);
    }
    ~StandardOutputCapture() { Restore(); }
    StandardOutputCapture(const StandardOutputCapture&) = delete;
    StandardOutputCapture& operator=(const StandardOutputCapture&) = delete;

    void Restore() {
        if (saved_ >= 0) {
            std::fflush(stdout);
            dup2(saved_, 1);
            close(saved_);
            saved_ = -1;
        }
    }

  private:
    int saved_ = -1;
};

// A started program that is not waited for hands its results over through a
// named pipe: opening it for reading blocks until the program opens it for
// writing, and reading ends when the program closes it. No clock involved.
inline void MakeFifo(const std::filesystem::path& path) {
    if (mkfifo(path.c_str(), 0600) != 0) {
        throw std::runtime_error("cannot make " + path.string());
    }
}

inline std::string ReadFifo(const std::filesystem::path& path) {
    return ReadFile(path);
}

}  // namespace testing_support

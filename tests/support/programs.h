#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "simulator/working_folder.h"
#include "tests/support/test_support.h"

namespace testing_support {

// How one run of a program ended, and what it wrote.
struct ProgramRun {
    int exitCode = -1;  // -1 when it did not exit normally
    std::string out;
    std::string err;
};

// Where a started program's standard streams go.
struct ProgramStreams {
    std::filesystem::path in = "/dev/null";
    std::filesystem::path out = "/dev/null";
    std::filesystem::path err = "/dev/null";
};

// Starts build/bin/<program> (or `program` itself when it holds a slash) with
// `arguments` in `workFolder` (fork and exec, no shell), WINEPREFIX set to
// `prefix` and TMPDIR to `tmpdir` when given; returns its process id without
// waiting.
pid_t StartProgram(const std::string& program, const std::vector<std::string>& arguments,
                   const std::filesystem::path& workFolder,
                   const std::optional<std::filesystem::path>& prefix,
                   const ProgramStreams& streams = {},
                   const std::optional<std::filesystem::path>& tmpdir = std::nullopt);

// Runs it so, with `input` on standard input, and waits for it.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::filesystem::path& workFolder,
                      const std::optional<std::filesystem::path>& prefix,
                      const std::string& input = "");

// A fresh sample installation written by the real make-sample-sim into a
// folder of its own, removed with it: DIR/prefix (the Wine prefix, the
// simulator at C:\FS2002) and DIR/work (the rule files).
class SampleInstallation {
  public:
    explicit SampleInstallation(const std::vector<std::string>& options = {});

    std::filesystem::path prefix() const { return folder_.path() / "sample" / "prefix"; }
    std::filesystem::path root() const { return prefix() / "drive_c" / "FS2002"; }
    std::filesystem::path work() const { return folder_.path() / "sample" / "work"; }
    WorkingFolder workingFolder() const { return WorkingFolder(work()); }
    // What make-sample-sim printed of what it wrote.
    const std::string& report() const { return report_; }

  private:
    TempDir folder_;
    std::string report_;
};

// A real traffic file that differs from the sample's own: the first `plans`
// plans of the sample's traffic compiled by the carried tools, which leave
// it in place as the sample's traffic file. Empty when a tool failed.
std::string CompiledTraffic(const SampleInstallation& sample, size_t plans);

// Looks for the simulator in `sample` for the life of the guard: its prefix
// is the WINEPREFIX, as the README starts the program. The stages are given
// its working folder, sample.workingFolder().
class UsingSample {
  public:
    explicit UsingSample(const SampleInstallation& sample)
        : prefix_("WINEPREFIX", sample.prefix().string()) {}

  private:
    ScopedEnv prefix_;
};

}  // namespace testing_support

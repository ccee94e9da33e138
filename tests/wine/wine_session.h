#pragma once

#include <filesystem>
#include <string>

#include "tests/support/programs.h"
#include "tests/support/test_support.h"

namespace testing_support {

// One real 64-bit Wine prefix for the whole test program, made by wineboot on
// first use (that takes seconds, so the program runs as one ctest case), with
// the simulator registered as its 32-bit setup registers it: under
// Wow6432Node, at C:\FS2002. Wine's server is ended and the prefix removed
// when the program ends.
class WineSession {
  public:
    static WineSession& Get();

    // Whether Wine with its 32-bit support and the Windows tools of both
    // widths are there, and the prefix was made.
    bool ready() const { return ready_; }
    // Why not: a missing package is a reason to skip, a prefix that Wine
    // could not make is a failure.
    bool failed() const { return failed_; }
    const std::string& reason() const { return reason_; }

    const std::filesystem::path& wine() const { return wine_; }
    std::filesystem::path prefix() const { return folder_.path() / "prefix"; }
    std::filesystem::path simulatorRoot() const { return prefix() / "drive_c" / "FS2002"; }
    // The Windows builds of the carried tools and the test helpers, for
    // 64-bit Windows or, with `bits` 32, for 32-bit Windows.
    std::filesystem::path windowsTool(const std::string& name, int bits = 64) const;

    // `wine <arguments>` in `workFolder`, in the session's prefix.
    ProgramRun RunWine(const std::vector<std::string>& arguments,
                       const std::filesystem::path& workFolder) const;
    // Waits until every Wine process of the prefix has ended.
    void WaitForWine() const;
    void End();

  private:
    WineSession();

    bool ready_ = false;
    bool failed_ = false;
    std::string reason_;
    std::filesystem::path wine_;
    std::filesystem::path wineserver_;
    TempDir folder_;
};

// A fresh sample installation, its simulator folder copied into the
// session's prefix in place of the last one's; its work folder holds the
// rule files.
class SampleInPrefix {
  public:
    SampleInPrefix();
    const SampleInstallation& sample() const { return sample_; }
    std::filesystem::path work() const { return sample_.work(); }
    std::filesystem::path trafficFile() const;
    std::filesystem::path backupFile() const;
    std::filesystem::path afdFolder() const;

  private:
    SampleInstallation sample_;
};

}  // namespace testing_support

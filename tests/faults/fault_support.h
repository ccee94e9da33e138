#pragma once

// What the fault tests share: a sample installation in the state a user has
// after a first complete run, velmora-cli run with one folder made read-only
// or put on a full file system (in a private mount namespace, so that even
// the superuser, who ignores permission bits, cannot write there), snapshots
// of folders to show that nothing the user had was lost, and velmora-cli run
// with one of its carried tools struck down as it starts.

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/programs.h"
#include "tests/support/test_support.h"

namespace fault_testing {

using testing_support::ProgramRun;

// A sample after `velmora-cli --no-save`: the work folder holds the directory
// cache, the decompiler's text files and the rule files (the report of that
// run is removed), and the simulator's first-run backup has been made.
class UsedSample {
  public:
    explicit UsedSample(const std::vector<std::string>& options = {"--plans", "2000"});

    const testing_support::SampleInstallation& sample() const { return sample_; }
    std::filesystem::path work() const { return sample_.work(); }
    std::filesystem::path prefix() const { return sample_.prefix(); }
    std::filesystem::path root() const { return sample_.root(); }
    std::filesystem::path aircraftFolder() const { return root() / "Aircraft"; }
    std::filesystem::path trafficFolder() const { return root() / "Scenedb" / "Atc" / "Scenery"; }
    std::filesystem::path trafficFile() const { return trafficFolder() / "TRAFFIC.BGL"; }

    // Puts the work folder back as it was after the first run.
    void RestoreWork() const;

    ProgramRun Cli(const std::vector<std::string>& arguments) const;

  private:
    testing_support::SampleInstallation sample_;
    testing_support::TempDir saved_;
};

// Every file below a folder by its relative path: the bytes of a file, "-> "
// and the target of a link, "/" for a folder.
using FolderSnapshot = std::map<std::string, std::string>;
FolderSnapshot Snapshot(const std::filesystem::path& folder);

// A working folder's snapshot without the report, which every run writes.
FolderSnapshot WithoutReport(FolderSnapshot snapshot);

// The names of what differs between two snapshots, for a readable failure.
std::vector<std::string> Differences(const FolderSnapshot& before, const FolderSnapshot& after);

// Whether this process may make private mount namespaces and mount a tmpfs
// in them (it must be the superuser).
bool PrivateMountsWork();

enum class Constraint {
    ReadOnly,  // `folder` is a read-only bind mount of itself
    Full,      // `folder` is a tmpfs holding a copy of what it held, filled up
               // but for `room` bytes
    NoExec,    // `folder` is an empty tmpfs mounted noexec
};

// Runs velmora-cli with `arguments` in `work`, with the simulator of
// `prefix`, while `folder` is constrained; the constraint lasts only as long
// as the run's mount namespace. What `folder` holds at the end of the run is
// copied to `after` (made by the caller, empty). `tmpdir`, when given, is
// velmora-cli's TMPDIR.
ProgramRun RunCliConstrained(Constraint constraint, const std::filesystem::path& folder,
                             std::size_t room, const std::filesystem::path& after,
                             const std::filesystem::path& work, const std::filesystem::path& prefix,
                             const std::vector<std::string>& arguments,
                             const std::optional<std::filesystem::path>& tmpdir = std::nullopt);

// Lines of standard error that report an error box, without "Velmora: error: ".
std::vector<std::string> ErrorBoxes(const std::string& err);
// The last line of a text (standard output's last stage line).
std::string LastLine(const std::string& text);

enum class Blow {
    Kill,   // SIGKILL
    Crash,  // SIGSEGV, as a tool that crashes
    Hang,   // SIGSTOP, then SIGKILL once the program has been seen waiting
    // Not the tool: velmora-cli itself is killed (SIGKILL) while the tool is
    // held at its start, and the tool is let go once velmora-cli has ended.
    KillRun,
};

// How a run of velmora-cli went whose n-th started tool was struck.
struct StruckRun {
    ProgramRun run;
    // The struck process's executable, a carried tool extracted into the
    // run's temporary folder; empty when no n-th tool started.
    std::string struckExecutable;
    // With Blow::Hang: the program was still running, waiting, while the
    // stopped tool was left alone for a while.
    bool waitedForStoppedTool = false;
    // The struck process, no longer followed; 0 when none was struck.
    pid_t struckProcess = 0;
};

// Whether process `pid`, which need not be a child of this process, has
// ended (a zombie counts as ended) within `limit`.
bool EndsWithin(pid_t pid, std::chrono::milliseconds limit);

// Whether this process may follow the processes it starts (ptrace).
bool TracingWorks();

// Whether failed calls and kills can be injected here: strace is installed
// and may follow the processes this one starts.
bool InjectionWorks();

// velmora-cli run with `arguments` in `work`, with the simulator of `prefix`,
// under strace with `straceOptions` ("-e", "inject=rename:signal=KILL:when=2",
// say; its trace goes to "-o FILE" when they name one); strace follows the
// run's tools too, and ends only once every process of the run has. The sanitized build's leak checker is off for the run: it
// stops the world through ptrace itself, which a traced process cannot.
ProgramRun RunCliTraced(const std::vector<std::string>& straceOptions,
                        const std::vector<std::string>& arguments,
                        const std::filesystem::path& work, const std::filesystem::path& prefix);

// Runs velmora-cli with `arguments` in `work` and TMPDIR set to `tmpdir`,
// under the test's watch (ptrace), and strikes the `nth` program it starts
// (counted from 1) the moment that program has been loaded, before it has
// done anything; every other process runs untouched. Core dumps are off.
StruckRun RunCliStrikingTool(const std::vector<std::string>& arguments,
                             const std::filesystem::path& work, const std::filesystem::path& prefix,
                             const std::filesystem::path& tmpdir, int nth, Blow blow);

}  // namespace fault_testing

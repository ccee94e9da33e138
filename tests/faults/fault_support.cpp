/*
 * Runs velmora-cli under conditions made to fail and gathers what it left behind. A test usually
 * builds a UsedSample, takes a Snapshot of the folders at stake, starts the program through one of
 * the runners and compares a second Snapshot by Differences. The runners put the program behind a
 * shell script in a private mount namespace, behind strace, or under a ptrace loop of their own,
 * the Tracer. Whether the machine permits this is asked first through the functions that try it
 * out. The Tracer waits for any child of the test process, so no other child should be running
 * beside it.
 */
#include "tests/faults/fault_support.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <set>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::RunProgram;
using testing_support::TempDir;

namespace fault_testing {

namespace {

// Links are copied as links, so that a restored folder gives the same Snapshot. Existing files are
// not overwritten but make the copy throw, so `to` must hold none of the same names.
void CopyFolderContents(const fs::path& from, const fs::path& to) {
    fs::create_directories(to);
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
}

// The folder itself stays, since the sample goes on using its path.
void EmptyFolder(const fs::path& folder) {
    for (const auto& entry : fs::directory_iterator(folder)) {
        fs::remove_all(entry.path());
    }
}

}  // namespace

UsedSample::UsedSample(const std::vector<std::string>& options) : sample_(options) {
    const ProgramRun first = Cli({"--seed=1", "--no-save", "--quiet"});
    // Throws instead of going on, because the saved copy and each later comparison rest on the
    // files of this run.
    if (first.exitCode != 0) {
        throw std::runtime_error("the first run of the sample failed: " + first.err);
    }
    // Removed before the copy is made, so RestoreWork brings no report back and a report found
    // later comes from the run under test.
    fs::remove(work() / "report.txt");
    CopyFolderContents(work(), saved_.path());
}

void UsedSample::RestoreWork() const {
    // Emptying comes first: it drops files a run has added, and the copy would fail on files that
    // are still there.
    EmptyFolder(work());
    CopyFolderContents(saved_.path(), work());
}

ProgramRun UsedSample::Cli(const std::vector<std::string>& arguments) const {
    return RunProgram("velmora-cli", arguments, work(), prefix());
}

FolderSnapshot Snapshot(const fs::path& folder) {
    FolderSnapshot snapshot;
    for (auto it = fs::recursive_directory_iterator(folder);
         it != fs::recursive_directory_iterator(); ++it) {
        // Not fs::relative, which would follow a link to where it points.
        const std::string name = it->path().lexically_relative(folder).string();
        // Looks at the link itself. The status of its target would list a linked folder or file as
        // if it were a real one, and a change of target could go unnoticed.
        const fs::file_status status = it->symlink_status();
        if (fs::is_symlink(status)) {
            snapshot[name] = "-> " + fs::read_symlink(it->path()).string();
        } else if (fs::is_directory(status)) {
            snapshot[name] = "/";
        } else if (fs::is_regular_file(status)) {
            snapshot[name] = ReadFile(it->path());
        } else {
            snapshot[name] = "(special file)";
        }
    }
    return snapshot;
}

FolderSnapshot WithoutReport(FolderSnapshot snapshot) {
    snapshot.erase("report.txt");
    return snapshot;
}

// Two passes, the first for lost and changed names, the second for added ones. Before {a: 1, b: 2}
// and after {b: 3, c: 4} give "a is gone", "b changed", "c is new"; equal snapshots give an empty
// list.
std::vector<std::string> Differences(const FolderSnapshot& before, const FolderSnapshot& after) {
    std::vector<std::string> names;
    for (const auto& [name, content] : before) {
        const auto found = after.find(name);
        if (found == after.end()) {
            names.push_back(name + " is gone");
        } else if (found->second != content) {
            names.push_back(name + " changed");
        }
    }
    for (const auto& [name, content] : after) {
        if (!before.count(name)) {
            names.push_back(name + " is new");
        }
    }
    return names;
}

// Tries the very thing RunCliConstrained needs. The folder is the shell's $0, the first argument
// after the script, and the mount goes away with the namespace when the shell ends.
bool PrivateMountsWork() {
    TempDir folder;
    return RunProgram("/usr/bin/unshare",
                      {"-m", "sh", "-c", "mount -t tmpfs -o size=64k tmpfs \"$0\"",
                       folder.path().string()},
                      folder.path(), std::nullopt)
               .exitCode == 0;
}

// After a mount the shell's current folder is still the one below it, and so
// would the program's be; `cd "$PWD"` walks the path again into the mount.
constexpr const char* kConstrainedRun = R"(
mode=$1 folder=$2 room=$3 after=$4 stash=$5
shift 5
if [ "$mode" = ro ]; then
    mount --bind "$folder" "$folder" && mount -o remount,bind,ro "$folder" || exit 120
elif [ "$mode" = noexec ]; then
    mount -t tmpfs -o noexec,size=16m tmpfs "$folder" || exit 120
else
    cp -a "$folder/." "$stash/" && mount -t tmpfs -o size=16m tmpfs "$folder" &&
        cp -a "$stash/." "$folder/" || exit 120
    cat /dev/zero > "$folder/.filler" 2>/dev/null
    if [ "$room" -gt 0 ]; then truncate -s "-$room" "$folder/.filler" || exit 120; fi
fi
cd "$PWD" || exit 120
"$@"
status=$?
rm -f "$folder/.filler"
cp -a "$folder/." "$after/" || exit 121
exit $status
)";

// The script takes its five values as $1 to $5, shifts them off and runs the rest as the command,
// whose exit code it hands on. Two codes are its own: 120 when the constraint could not be set up,
// 121 when the folder could not be copied to `after`. In the full case a filler file takes up the
// tmpfs and is then shortened by `room` bytes; it is removed before that copy.
ProgramRun RunCliConstrained(Constraint constraint, const fs::path& folder, std::size_t room,
                             const fs::path& after, const fs::path& work, const fs::path& prefix,
                             const std::vector<std::string>& arguments,
                             const std::optional<fs::path>& tmpdir) {
    // Used in the full case, where the script keeps the folder's contents here while it mounts the
    // tmpfs over them, then copies them back in.
    TempDir stash;
    std::vector<std::string> line = {"-m",
                                     "sh",
                                     "-c",
                                     kConstrainedRun,
                                     "sh",
                                     constraint == Constraint::ReadOnly ? "ro"
                                     : constraint == Constraint::NoExec ? "noexec"
                                                                        : "full",
                                     folder.string(),
                                     std::to_string(room),
                                     after.string(),
                                     stash.path().string(),
                                     std::string(VELMORA_BIN_DIR) + "/velmora-cli"};
    // Must come before the arguments are appended: until then the last element is the program's
    // path, and env has to stand right before it.
    if (tmpdir) {
        // Only for the program: the stash above lives in this process's TMPDIR.
        line.insert(line.end() - 1, {"/usr/bin/env", "TMPDIR=" + tmpdir->string()});
    }
    line.insert(line.end(), arguments.begin(), arguments.end());
    return RunProgram("/usr/bin/unshare", line, work, prefix);
}

std::vector<std::string> ErrorBoxes(const std::string& err) {
    constexpr std::string_view kError = "Velmora: error: ";
    std::vector<std::string> boxes;
    size_t start = 0;
    while (start < err.size()) {
        // A last line without a newline ends at the end of the text, and start then passes the
        // size and ends the loop.
        const size_t end = std::min(err.find('\n', start), err.size());
        const std::string_view line(err.data() + start, end - start);
        if (line.starts_with(kError)) {
            boxes.emplace_back(line.substr(kError.size()));
        }
        start = end + 1;
    }
    return boxes;
}

// All trailing newlines are dropped first, so "a\nb\n\n" gives "b"; a text that is empty or holds
// nothing but newlines gives an empty string.
std::string LastLine(const std::string& text) {
    std::string trimmed = text;
    while (!trimmed.empty() && trimmed.back() == '\n') {
        trimmed.pop_back();
    }
    const size_t newline = trimmed.rfind('\n');
    return newline == std::string::npos ? trimmed : trimmed.substr(newline + 1);
}

namespace {

// The state letter of /proc/PID/stat ('T' for stopped), or 0 once it is gone.
char ProcessState(pid_t pid) {
    std::string stat;
    try {
        stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    } catch (const std::exception&) {
        return 0;
    }
    // The program's name stands in parentheses and may hold spaces or a ')' itself, so the search
    // is for the last one. In "17 (a) b) S 1" the state S is two characters after it.
    const size_t close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() ? 0 : stat[close + 2];
}

std::string Executable(pid_t pid) {
    // The form with an error code gives an empty string for a process that is gone, where the
    // other would throw.
    std::error_code error;
    return fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", error).string();
}

// Follows velmora-cli and every process it forks, passing their signals on,
// until velmora-cli ends.
class Tracer {
  public:
    // velmora-cli is known from the start because its first stop has already been taken by
    // RunCliStrikingTool; a new process is entered at its own first stop.
    explicit Tracer(pid_t cli) : cli_(cli), known_{cli} {}

    bool cliEnded() const { return cliEnded_; }
    int cliExitCode() const { return cliExitCode_; }

    // Handles one report of a traced process. Returns a process that has just
    // started a program and is held there, or 0.
    pid_t Step(bool block) {
        int status = 0;
        const pid_t pid = waitpid(-1, &status, __WALL | (block ? 0 : WNOHANG));
        if (pid <= 0) {
            // An interrupted wait is simply tried again by the caller's loop. Any other error
            // means there is no child left, and the exit code stays -1 unless an end was seen.
            if (pid < 0 && errno != EINTR) {
                cliEnded_ = true;  // nothing left to follow
            }
            return 0;
        }
        if (WIFEXITED(status) || WIFSIGNALED(status)) {
            if (pid == cli_) {
                cliEnded_ = true;
                cliExitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            return 0;
        }
        const int signal = WSTOPSIG(status);
        const int event = status >> 16;
        // The process stays held until the caller continues or detaches it. The exec of
        // velmora-cli itself falls through and is let go below.
        if (event == PTRACE_EVENT_EXEC && pid != cli_) {
            return pid;
        }
        int pass = 0;
        // The insert both asks and records. The SIGSTOP that a newly followed process begins with
        // is swallowed, since passing it on would leave that process stopped; from its second
        // report on, the insert fails and the signal is delivered.
        if (event == 0 && !known_.insert(pid).second) {
            pass = signal;
        } else if (event == 0 && signal != SIGSTOP) {
            pass = signal;  // a first report that is not the stop of a new process
        }
        ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(static_cast<long>(pass)));
        return 0;
    }

    // Handles reports until velmora-cli ends or `duration` has passed.
    void RunFor(std::chrono::milliseconds duration) {
        const auto end = std::chrono::steady_clock::now() + duration;
        while (!cliEnded_ && std::chrono::steady_clock::now() < end) {
            // Waits without blocking, so the time limit holds even when nothing reports. Programs
            // started meanwhile are let go and not counted.
            if (pid_t started = Step(false)) {
                ptrace(PTRACE_CONT, started, nullptr, nullptr);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

  private:
    pid_t cli_;
    std::set<pid_t> known_;
    bool cliEnded_ = false;
    int cliExitCode_ = -1;
};

}  // namespace

bool EndsWithin(pid_t pid, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (true) {
        // A process this one followed reports its end here first.
        int status = 0;
        waitpid(pid, &status, __WALL | WNOHANG);
        // Checked before the time, so even a limit of 0 looks at the process once.
        const char state = ProcessState(pid);
        if (state == 0 || state == 'Z' || state == 'X') {
            return true;
        }
        if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

namespace {

constexpr const char* kStrace = "/usr/bin/strace";

}  // namespace

bool InjectionWorks() {
    // strace relies on ptrace as well, so being installed is not enough.
    return fs::exists(kStrace) && TracingWorks();
}

ProgramRun RunCliTraced(const std::vector<std::string>& straceOptions,
                        const std::vector<std::string>& arguments, const fs::path& work,
                        const fs::path& prefix) {
    std::vector<std::string> line = {"-f", "-qq"};
    // Without -o strace writes its trace to standard error, where it would mix with the program's
    // messages that the tests search.
    if (std::find(straceOptions.begin(), straceOptions.end(), "-o") == straceOptions.end()) {
        line.insert(line.end(), {"-o", "/dev/null"});
    }
    line.insert(line.end(), straceOptions.begin(), straceOptions.end());
    line.push_back(std::string(VELMORA_BIN_DIR) + "/velmora-cli");
    line.insert(line.end(), arguments.begin(), arguments.end());
    // The added setting comes last, so it overrides a detect_leaks already in the variable. It
    // must stay in force until the run has ended, hence the named object.
    const char* asanOptions = std::getenv("ASAN_OPTIONS");
    const testing_support::ScopedEnv noLeakCheck(
        "ASAN_OPTIONS", std::string(asanOptions ? asanOptions : "") + ":detect_leaks=0");
    return testing_support::RunProgram(kStrace, line, work, prefix);
}

bool TracingWorks() {
    // The child asks to be traced and stops itself; if the request is refused it exits, and the
    // wait below sees an exit instead of a stop.
    const pid_t child = fork();
    if (child == 0) {
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) == 0) {
            raise(SIGSTOP);
        }
        // Leaves without the exit handlers and stream buffers that the fork copied from the test
        // process.
        _exit(0);
    }
    int status = 0;
    const bool stopped = child > 0 && waitpid(child, &status, 0) == child && WIFSTOPPED(status);
    if (stopped) {
        // The child is still stopped and would stay so; killing and reaping it also keeps its end
        // from turning up in a later wait for any child.
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    return stopped;
}

StruckRun RunCliStrikingTool(const std::vector<std::string>& arguments, const fs::path& work,
                             const fs::path& prefix, const fs::path& tmpdir, int nth, Blow blow) {
    // Output goes to files, not pipes: nobody would empty a pipe while this process is busy
    // following the run, and a full one would block the program.
    TempDir streams;
    const std::string program = std::string(VELMORA_BIN_DIR) + "/velmora-cli";
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // These point into the strings of argv, which must not change from here until the exec.
    std::vector<char*> pointers;
    for (std::string& argument : argv) {
        pointers.push_back(argument.data());
    }
    pointers.push_back(nullptr);
    const std::string out = (streams / "out").string();
    const std::string err = (streams / "err").string();

    const char* asanOptions = std::getenv("ASAN_OPTIONS");
    const std::string sanitizerOptions =
        std::string(asanOptions ? asanOptions : "") + ":detect_leaks=0";
    const pid_t cli = fork();
    if (cli == 0) {
        const int inputFd = open("/dev/null", O_RDONLY);
        const int outputFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int errorFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const rlimit noCore{0, 0};
        if (inputFd < 0 || outputFd < 0 || errorFd < 0 || dup2(inputFd, 0) < 0 ||
            dup2(outputFd, 1) < 0 || dup2(errorFd, 2) < 0 || chdir(work.c_str()) != 0 ||
            setenv("WINEPREFIX", prefix.c_str(), 1) != 0 ||
            setenv("TMPDIR", tmpdir.c_str(), 1) != 0 || setrlimit(RLIMIT_CORE, &noCore) != 0 ||
            // The leak checker of a sanitized build stops the world through
            // ptrace itself, which a traced process cannot.
            setenv("ASAN_OPTIONS", sanitizerOptions.c_str(), 1) != 0 ||
            ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) {
            _exit(126);
        }
        // Stops before the exec so that the parent can set its options first. If the setup above
        // fails, the parent sees an exit instead and returns a result with no struck process.
        raise(SIGSTOP);
        execv(program.c_str(), pointers.data());
        _exit(127);
    }
    StruckRun result;
    int status = 0;
    if (cli < 0 || waitpid(cli, &status, 0) != cli || !WIFSTOPPED(status)) {
        return result;
    }
    // Forked processes are followed from their start, an exec is reported as an event, and the
    // followed processes are killed should the test process end first.
    ptrace(PTRACE_SETOPTIONS, cli, nullptr,
           reinterpret_cast<void*>(static_cast<long>(PTRACE_O_TRACEFORK | PTRACE_O_TRACEVFORK |
                                                     PTRACE_O_TRACECLONE | PTRACE_O_TRACEEXEC |
                                                     PTRACE_O_EXITKILL)));
    ptrace(PTRACE_CONT, cli, nullptr, nullptr);

    Tracer tracer(cli);
    int started = 0;
    while (!tracer.cliEnded()) {
        const pid_t tool = tracer.Step(true);
        if (!tool) {
            continue;
        }
        // Counts program starts, not forks: with nth 2 the first start is let go and the second
        // struck. Later starts exceed nth and pass untouched.
        if (++started != nth) {
            ptrace(PTRACE_CONT, tool, nullptr, nullptr);
            continue;
        }
        result.struckExecutable = Executable(tool);
        result.struckProcess = tool;
        if (blow == Blow::KillRun) {
            // The tool is held throughout, as nothing continues it. Once the end of velmora-cli
            // has been seen, the detach lets the tool run on without it.
            kill(cli, SIGKILL);
            while (!tracer.cliEnded()) {
                tracer.Step(true);
            }
            ptrace(PTRACE_DETACH, tool, nullptr, nullptr);
            break;
        }
        // Sent while the tool is held, the signal is the first thing it meets
        // once let go, before any instruction of its own.
        const int signal = blow == Blow::Kill ? SIGKILL : blow == Blow::Crash ? SIGSEGV : SIGSTOP;
        kill(tool, signal);
        // Detached, the tool meets the signal as an ordinary process would, and its stop or end no
        // longer comes to the Tracer.
        ptrace(PTRACE_DETACH, tool, nullptr, nullptr);
        if (blow == Blow::Hang) {
            // Gives the tool at least 5 seconds (2500 rounds of 2 ms) to show as stopped, while
            // the other processes are kept moving; a capital T is a plain stop, not one held by a
            // tracer.
            for (int i = 0; i < 2500 && ProcessState(tool) != 'T'; ++i) {
                tracer.RunFor(std::chrono::milliseconds(2));
            }
            tracer.RunFor(std::chrono::milliseconds(300));
            result.waitedForStoppedTool = !tracer.cliEnded() && ProcessState(tool) == 'T';
            // SIGKILL ends a stopped process too, so velmora-cli sees its tool die and the outer
            // loop can follow it to its end.
            kill(tool, SIGKILL);
        }
    }
    // Stays -1 when a signal ended velmora-cli, as with Blow::KillRun.
    result.run.exitCode = tracer.cliExitCode();
    result.run.out = ReadFile(out);
    result.run.err = ReadFile(err);
    return result;
}

}  // namespace fault_testing

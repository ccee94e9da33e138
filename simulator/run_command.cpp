#include "simulator/run_command.h"

#include "simulator/ascii_text.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <thread>
#include <utility>

#include "simulator/interrupts.h"
#include "simulator/message_presenter.h"

#ifndef CLOSE_RANGE_CLOEXEC
#define CLOSE_RANGE_CLOEXEC (1U << 2)
#endif

namespace {

// Descriptors above this are not looked at when the kernel cannot mark them
// all at once; no descriptor of this program gets that high.
constexpr long kHighestDescriptorChecked = 1 << 20;

// How often a waiting run looks at its program and lets the console output's
// window repaint.
constexpr int kWaitingMilliseconds = 50;

ConsoleOutput* installedConsole = nullptr;

// Finds `name` as execvp would, but here in the parent so that a missing
// program is known before anything is started. A name with a slash is taken
// as it is; execve reports what is wrong with it. Returns 0 or an errno.
int FindProgram(const std::string& name, std::string& path) {
    if (name.find('/') != std::string::npos) {
        path = name;
        return 0;
    }
    std::string searchPath;
    if (const char* fromEnvironment = std::getenv("PATH")) {
        searchPath = fromEnvironment;
    } else {
        searchPath = "/bin:/usr/bin";
    }
    int error = ENOENT;
    size_t start = 0;
    while (true) {
        const size_t end = std::min(searchPath.find(':', start), searchPath.size());
        const std::string folder = searchPath.substr(start, end - start);
        // An empty entry stands for the working folder.
        const std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
        struct stat info;
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
            if (access(candidate.c_str(), X_OK) == 0) {
                path = candidate;
                return 0;
            }
            error = EACCES;
        }
        if (end == searchPath.size()) {
            return error;
        }
        start = end + 1;
    }
}

// Standard input, output and error are filled in the child with dup2, which
// would do nothing (and keep close-on-exec) for a descriptor that already is
// one of them; so the helpers' descriptors live above them.
int AboveStandardDescriptors(int fd) {
    if (fd < 0 || fd > 2) {
        return fd;
    }
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    const int error = errno;
    close(fd);
    errno = error;
    return moved;
}

void CloseIfOpen(int fd) {
    if (fd >= 0) {
        close(fd);
    }
}

// The exit code of a process that ended with `status`; one killed by a
// signal gets 128 plus the signal's number, as a shell reports it, so that
// it never reads as success.
int ExitCodeOf(int status) {
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : 128;
}

int WaitForExit(pid_t child) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            return 128;
        }
    }
    return ExitCodeOf(status);
}

// Everything below runs in the forked child and uses only calls that are safe
// there (the parent may have other threads holding locks).

[[noreturn]] void ReportStartFailure(int errorPipe, int error) {
    ssize_t ignored = write(errorPipe, &error, sizeof error);
    (void)ignored;
    _exit(127);
}

void CloseOtherDescriptorsOnExec(long limit) {
    if (close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0) {
        return;
    }
    for (int fd = 3; fd < limit; ++fd) {
        const int flags = fcntl(fd, F_GETFD);
        if (flags >= 0 && !(flags & FD_CLOEXEC)) {
            fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
        }
    }
}

// What the program's standard input, output and error are; -1 keeps the
// stream it inherits.
struct Streams {
    int input = -1;
    int output = -1;
    int error = -1;
};

// How the program started relates to this process: `parent` is this
// process's id, taken before the fork.
struct Bond {
    bool ownGroup = false;    // a process group of its own
    bool endsWithUs = false;  // killed when `parent` ends
    pid_t parent = 0;
};

// `folder`, when not null, becomes the program's current folder: the child's
// own, never this process's.
[[noreturn]] void ExecuteInChild(const char* program, char* const argv[], Streams streams,
                                 int errorPipe, long descriptorLimit, Bond bond,
                                 const char* folder) {
    // A tool waited for must not outlive the run, however the run ends: its own
    // group keeps a kill of our group from reaching it, and a SIGKILL leaves
    // no handler to end it. The kernel sends the signal when the thread that
    // forked ends, not the process; that thread waits for the tool, so the
    // two end together here (never start a waited tool from a thread that
    // may end first). A parent that ended before the request was made can no
    // longer be followed: then the tool must not start at all. Wine runs the
    // Windows program in this very process; its server and services, which
    // it starts apart, end by themselves once no program of the prefix is
    // left.
    if (bond.endsWithUs) {
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) {
            ReportStartFailure(errorPipe, errno);
        }
        if (getppid() != bond.parent) {
            _exit(127);
        }
    }
    // A group of its own, so that an interrupt ends the tool with whatever it
    // starts (Wine's loader and the program it runs).
    if (bond.ownGroup) {
        setpgid(0, 0);
    }
    if (folder && chdir(folder) != 0) {
        ReportStartFailure(errorPipe, errno);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    const int sources[3] = {streams.input, streams.output, streams.error};
    for (int target = 0; target <= 2; ++target) {
        if (sources[target] >= 0 && dup2(sources[target], target) < 0) {
            ReportStartFailure(errorPipe, errno);
        }
    }
    // Marked rather than closed: the error pipe must stay usable until execve,
    // which then closes it together with everything else.
    CloseOtherDescriptorsOnExec(descriptorLimit);
    execve(program, argv, environ);
    ReportStartFailure(errorPipe, errno);
}

// Hands what the program writes to `console` until the program has ended,
// and returns its exit code. The program is watched, not the pipe: whatever it
// started may keep the pipe open after it has ended.
int PassOutputUntilExit(pid_t child, int readEnd, ConsoleOutput& console) {
    fcntl(readEnd, F_SETFL, fcntl(readEnd, F_GETFL) | O_NONBLOCK);
    char buffer[4096];
    bool open = true;
    // Reads what is there now; `open` turns false at the pipe's end.
    const auto readAvailable = [&] {
        while (open) {
            const ssize_t received = read(readEnd, buffer, sizeof buffer);
            if (received > 0) {
                console.Write(std::string_view(buffer, static_cast<size_t>(received)));
            } else if (received < 0 && errno == EINTR) {
                continue;
            } else {
                open = received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
                return;
            }
        }
    };
    while (true) {
        pollfd ready{readEnd, POLLIN, 0};
        if (poll(&ready, open ? 1 : 0, kWaitingMilliseconds) > 0) {
            readAvailable();
        }
        int status = 0;
        const pid_t ended = waitpid(child, &status, WNOHANG);
        if (ended == child || (ended < 0 && errno != EINTR)) {
            readAvailable();
            if (ended != child) {
                return 128;
            }
            return ExitCodeOf(status);
        }
        console.Waiting();
    }
}

// Hands a program's output on to the console shown for it, if any, and keeps
// its end, for a message that says why the program failed.
class OutputTail final : public ConsoleOutput {
  public:
    explicit OutputTail(ConsoleOutput* shown) : shown_(shown) {}

    void Begin(const std::string& commandLine) override {
        if (shown_) {
            shown_->Begin(commandLine);
        }
    }
    void Write(std::string_view bytes) override {
        if (shown_) {
            shown_->Write(bytes);
        }
        kept_.append(bytes);
        if (kept_.size() > kKeptBytes) {
            kept_.erase(0, kept_.size() - kKeptBytes);
        }
    }
    void Waiting() override {
        if (shown_) {
            shown_->Waiting();
        }
    }
    void End(int exitCode) override {
        if (shown_) {
            shown_->End(exitCode);
        }
    }

    std::string LastLines() const {
        std::vector<std::string> lines;
        size_t start = 0;
        while (start < kept_.size()) {
            const size_t end = std::min(kept_.find_first_of("\r\n", start), kept_.size());
            std::string_view line(kept_.data() + start, end - start);
            while (!line.empty() && IsSpaceOrTab(line.front())) {
                line.remove_prefix(1);
            }
            while (!line.empty() && IsSpaceOrTab(line.back())) {
                line.remove_suffix(1);
            }
            if (!line.empty()) {
                lines.emplace_back(line.substr(0, kLongestLine));
            }
            start = end + 1;
        }
        std::string last;
        for (size_t i = lines.size() > kLastOutputLines ? lines.size() - kLastOutputLines : 0;
             i < lines.size(); ++i) {
            last += (last.empty() ? "" : "\n") + lines[i];
        }
        return last;
    }

  private:
    // Enough for the last lines of any tool's output.
    static constexpr size_t kKeptBytes = 8192;
    static constexpr size_t kLongestLine = 200;
    ConsoleOutput* shown_;
    std::string kept_;
};

// `watched`: the program is started without waiting, as this process's own
// child, and its id is handed back there for the caller to wait for.
int Spawn(const std::string& commandLine, const std::string& program,
          const std::vector<std::string>& arguments, bool wait, bool hidden, ConsoleOutput* console,
          int& exitCode, pid_t* watched, std::string* lastOutput, const std::string& folder) {
    // The output goes through a pipe to the console shown for it, or to be
    // kept for a message; a program that writes to this program's terminal
    // has been seen there.
    const bool capturing = wait && (console || (hidden && lastOutput));
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);

    long descriptorLimit = kHighestDescriptorChecked;
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        descriptorLimit = std::min<long>(descriptorLimit, static_cast<long>(limit.rlim_cur));
    }

    int nullDevice = -1;
    if (hidden || capturing) {
        nullDevice = AboveStandardDescriptors(open("/dev/null", O_RDWR | O_CLOEXEC));
        if (nullDevice < 0) {
            return errno;
        }
    }
    // The program's output for the console, and the pipe through which the
    // child tells why execve failed: a successful execve closes that one, and
    // the parent reads end of file. -1 where there is none.
    int pipes[4] = {-1, -1, -1, -1};
    const auto closePipes = [&pipes] {
        for (int& end : pipes) {
            CloseIfOpen(end);
            end = -1;
        }
    };
    for (int first : {0, 2}) {
        if (first == 0 && !capturing) {
            continue;
        }
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0) {
            const int error = errno;
            closePipes();
            CloseIfOpen(nullDevice);
            return error;
        }
        pipes[first] = AboveStandardDescriptors(ends[0]);
        pipes[first + 1] = AboveStandardDescriptors(ends[1]);
        if (pipes[first] < 0 || pipes[first + 1] < 0) {
            const int error = errno;
            closePipes();
            CloseIfOpen(nullDevice);
            return error;
        }
    }
    int& outputRead = pipes[0];
    int& outputWrite = pipes[1];
    int& readEnd = pipes[2];
    int& writeEnd = pipes[3];
    Streams streams;
    if (capturing) {
        streams = {nullDevice, outputWrite, outputWrite};
    } else if (hidden) {
        streams = {nullDevice, nullDevice, nullDevice};
    }

    // The interrupt handler must learn the tool's group before it can run,
    // or an interrupt in between would end this program and leave the tool.
    const bool ownGroup = wait && InterruptHandlingInstalled();
    std::optional<HoldInterrupts> held;
    if (ownGroup) {
        held.emplace();
    }
    const Bond bond{ownGroup, wait, getpid()};
    const pid_t child = fork();
    if (child < 0) {
        const int error = errno;
        held.reset();
        closePipes();
        CloseIfOpen(nullDevice);
        return error;
    }
    if (child == 0) {
        if (!wait && !watched) {
            // The program is started by a short-lived middle process, whose
            // end hands it over to init: nobody here will ever wait for it,
            // and it must not linger as a zombie. _Fork skips the fork
            // handlers, which are not safe in the copy of a threaded process.
            const pid_t grandchild = _Fork();
            if (grandchild < 0) {
                ReportStartFailure(writeEnd, errno);
            }
            if (grandchild > 0) {
                _exit(0);
            }
        }
        ExecuteInChild(program.c_str(), argv.data(), streams, writeEnd, descriptorLimit, bond,
                       folder.empty() ? nullptr : folder.c_str());
    }
    if (ownGroup) {
        setpgid(child, child);
        SetRunningToolGroup(child);
        held.reset();
    }

    CloseIfOpen(writeEnd);
    writeEnd = -1;
    CloseIfOpen(outputWrite);
    outputWrite = -1;
    CloseIfOpen(nullDevice);
    int childError = 0;
    ssize_t received;
    do {
        received = read(readEnd, &childError, sizeof childError);
    } while (received < 0 && errno == EINTR);
    const bool started = received != static_cast<ssize_t>(sizeof childError);

    // With `wait` this is the program itself; otherwise the middle process,
    // which has already ended or is about to.
    if (watched) {
        if (started) {
            *watched = child;
        } else {
            WaitForExit(child);
        }
    } else if (capturing && started) {
        OutputTail tail(console);
        tail.Begin(commandLine);
        exitCode = PassOutputUntilExit(child, outputRead, tail);
        tail.End(exitCode);
        if (lastOutput) {
            *lastOutput = tail.LastLines();
        }
    } else {
        exitCode = WaitForExit(child);
    }
    if (ownGroup) {
        SetRunningToolGroup(0);
    }
    closePipes();
    return started ? 0 : childError;
}

int Start(const std::string& commandLine, bool wait, bool showConsole, int& exitCode,
          std::string* lastOutput, const std::string& folder) {
    std::vector<std::string> arguments = SplitCommandLine(commandLine);
    if (arguments.empty() || arguments.front().empty()) {
        return ENOENT;
    }
    for (const std::string& argument : arguments) {
        if (argument.find('\0') != std::string::npos) {
            return EINVAL;
        }
    }

    std::string program;
    if (int error = FindProgram(arguments.front(), program)) {
        return error;
    }
    ConsoleOutput* console = showConsole && wait ? installedConsole : nullptr;
    return Spawn(commandLine, program, arguments, wait, !showConsole, console, exitCode, nullptr,
                 lastOutput, folder);
}

void ShowStartFailure(const std::string& commandLine, int error) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%X", static_cast<unsigned int>(error));
    ShowMessageWithoutOwner("CreateProcess (" + commandLine + ") failed: " + code, kProductName,
                            MessageIcon::Error);
}

std::string& CurrentConsoleCaption() {
    static std::string caption;
    return caption;
}

std::string& CurrentConsoleCommand() {
    static std::string command;
    return command;
}

bool RunKeepingOutput(const std::string& commandLine, RunMode mode, Console console, int& exitCode,
                      std::string* lastOutput, const std::filesystem::path& folder) {
    const bool wait = mode == RunMode::WaitForEnd;
    const bool showConsole = console == Console::Shown;
    exitCode = 0;
    // The program is on its way out: a tool started now would be one more
    // to end, so it counts as ended by the signal.
    if (const int signalNumber = PendingInterrupt(); signalNumber != 0 && wait) {
        exitCode = 128 + signalNumber;
        return true;
    }
    int processExit = 0;
    const int error =
        Start(commandLine, wait, showConsole, processExit, lastOutput, folder.string());
    if (error == 0) {
        if (wait) {
            exitCode = processExit;
        }
        return true;
    }
    ShowStartFailure(commandLine, error);
    return false;
}

}  // namespace

ConsoleOutput* InstallConsoleOutput(ConsoleOutput* output) {
    ConsoleOutput* previous = installedConsole;
    installedConsole = output;
    return previous;
}

bool RunCommand(const std::string& commandLine, RunMode mode, Console console) {
    int exitCode = 0;
    return RunCommand(commandLine, mode, console, exitCode);
}

bool RunCommand(const std::string& commandLine, RunMode mode, Console console, int& exitCode,
                const std::filesystem::path& folder) {
    return RunKeepingOutput(commandLine, mode, console, exitCode, nullptr, folder);
}

bool RunCommand(const std::string& commandLine, RunMode mode, Console console, int& exitCode,
                std::string& lastOutput, const std::filesystem::path& folder) {
    lastOutput.clear();
    return RunKeepingOutput(commandLine, mode, console, exitCode, &lastOutput, folder);
}

WatchedProgram::WatchedProgram(int processId, std::string editedFile)
    : processId_(processId), editedFile_(std::move(editedFile)) {}

// Nobody waits for the program any more, but it still must not linger as a
// zombie: a thread of its own waits for its end, however long that takes
// (the opener of a desktop without its own may run the editor till it is
// closed).
WatchedProgram::~WatchedProgram() {
    if (processId_ > 0) {
        std::thread([child = processId_] { WaitForExit(child); }).detach();
    }
}

bool WatchedProgram::Ended(int& exitCode) {
    if (processId_ <= 0) {
        exitCode = exitCode_;
        return true;
    }
    int status = 0;
    pid_t ended;
    do {
        ended = waitpid(processId_, &status, WNOHANG);
    } while (ended < 0 && errno == EINTR);
    if (ended == 0) {
        return false;
    }
    exitCode_ = ended == processId_ ? ExitCodeOf(status) : 128;
    processId_ = 0;
    exitCode = exitCode_;
    return true;
}

std::unique_ptr<WatchedProgram> OpenWithDesktop(const std::filesystem::path& file) {
    const std::vector<std::string> arguments = {"xdg-open", file.string()};
    const std::string commandLine = "xdg-open " + QuoteArgument(file.string());
    std::string program;
    int exitCode = 0;
    pid_t child = 0;
    int error = file.empty() ? ENOENT : FindProgram(arguments.front(), program);
    if (error == 0) {
        error = Spawn(commandLine, program, arguments, false, true, nullptr, exitCode, &child,
                      nullptr, {});
    }
    if (error != 0) {
        ShowStartFailure(commandLine, error);
        return nullptr;
    }
    return std::unique_ptr<WatchedProgram>(new WatchedProgram(child, file.string()));
}

ConsoleCaption::ConsoleCaption(std::string caption, std::string command)
    : previous_(std::exchange(CurrentConsoleCaption(), std::move(caption))),
      previousCommand_(std::exchange(CurrentConsoleCommand(), std::move(command))) {}

ConsoleCaption::~ConsoleCaption() {
    CurrentConsoleCaption() = std::move(previous_);
    CurrentConsoleCommand() = std::move(previousCommand_);
}

const std::string& ConsoleCaption::Current() {
    return CurrentConsoleCaption();
}

std::string ConsoleCaption::ShownCommandLine(const std::string& commandLine) {
    const std::string& command = CurrentConsoleCommand();
    const std::string& caption = CurrentConsoleCaption();
    if (caption.empty() || command.empty() || commandLine.compare(0, command.size(), command) != 0) {
        return commandLine;
    }
    return caption + commandLine.substr(command.size());
}

std::vector<std::string> SplitCommandLine(std::string_view commandLine) {
    std::vector<std::string> arguments;
    const size_t size = commandLine.size();
    if (size > 0 && IsSpaceOrTab(commandLine.front())) {
        arguments.emplace_back();
    }
    size_t i = 0;
    while (true) {
        while (i < size && IsSpaceOrTab(commandLine[i])) {
            ++i;
        }
        if (i == size) {
            return arguments;
        }
        std::string argument;
        bool quoted = false;
        while (i < size && (quoted || !IsSpaceOrTab(commandLine[i]))) {
            const char c = commandLine[i];
            if (c == '\\') {
                size_t backslashes = 0;
                while (i < size && commandLine[i] == '\\') {
                    ++backslashes;
                    ++i;
                }
                if (i < size && commandLine[i] == '"') {
                    argument.append(backslashes / 2, '\\');
                    if (backslashes % 2 == 1) {
                        argument += '"';
                        ++i;
                    }
                    // After an even number the quote is read as any other.
                } else {
                    argument.append(backslashes, '\\');
                }
            } else if (c == '"') {
                if (quoted && i + 1 < size && commandLine[i + 1] == '"') {
                    argument += '"';
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else {
                argument += c;
                ++i;
            }
        }
        arguments.push_back(std::move(argument));
    }
}

std::string QuoteArgument(std::string_view argument) {
    if (!argument.empty() && argument.find_first_of(" \t\"") == std::string_view::npos) {
        return std::string(argument);
    }
    std::string quoted = "\"";
    size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            // Every backslash before a quote is doubled, and one more makes
            // the quote itself literal.
            quoted.append(2 * backslashes + 1, '\\');
        } else {
            quoted.append(backslashes, '\\');
        }
        quoted += c;
        backslashes = 0;
    }
    // Before the closing quote they are doubled too, so it still closes.
    quoted.append(2 * backslashes, '\\');
    quoted += '"';
    return quoted;
}

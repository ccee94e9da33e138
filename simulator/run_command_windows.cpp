// The process runner of the Windows build: the program is started with
// CreateProcess, and a program waited for runs inside a job object that
// ends it, with everything it starts, when the job's last handle closes:
// when this process ends, however it ends, or when an interrupt ends the
// job. The command line goes to the program as it is, since Windows
// programs split their own; it is split here only to find the program.

#include <windows.h>

#include <shellapi.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "simulator/interrupts.h"
#include "simulator/run_command.h"
#include "simulator/run_command_start.h"
#include "simulator/windows_text.h"

namespace fs = std::filesystem;

namespace {

// How often a waiting run looks at its program and lets the console output's
// window repaint.
constexpr DWORD kWaitingMilliseconds = 50;

class Handle {
  public:
    Handle() = default;
    explicit Handle(HANDLE handle) : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { Close(); }
    void Reset(HANDLE handle) {
        Close();
        handle_ = handle == INVALID_HANDLE_VALUE ? nullptr : handle;
    }
    void Close() {
        if (handle_) {
            CloseHandle(handle_);
            handle_ = nullptr;
        }
    }
    HANDLE get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

  private:
    HANDLE handle_ = nullptr;
};

// The program's file: a name with a folder as it is (".exe" added when it
// has no extension and is not there without), one without a folder looked
// up as Windows does for a command, the system's folders and PATH. 0 or the
// error that says why there is none.
DWORD FindProgram(const std::string& name, std::wstring& path) {
    const std::wstring wide = WideText(name);
    if (name.find_first_of("\\/:") != std::string::npos) {
        const DWORD attributes = GetFileAttributesW(wide.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            path = wide;
            return 0;
        }
        if (fs::path(wide).extension().empty() &&
            GetFileAttributesW((wide + L".exe").c_str()) != INVALID_FILE_ATTRIBUTES) {
            path = wide + L".exe";
            return 0;
        }
        return attributes == INVALID_FILE_ATTRIBUTES ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED;
    }
    std::wstring found(MAX_PATH, L'\0');
    DWORD length = SearchPathW(nullptr, wide.c_str(), L".exe", static_cast<DWORD>(found.size()),
                               found.data(), nullptr);
    if (length > found.size()) {
        found.resize(length);
        length = SearchPathW(nullptr, wide.c_str(), L".exe", static_cast<DWORD>(found.size()),
                             found.data(), nullptr);
    }
    if (length == 0 || length > found.size()) {
        return ERROR_FILE_NOT_FOUND;
    }
    found.resize(length);
    path = found;
    return 0;
}

// A job that ends what it holds when its last handle closes.
HANDLE MakeKillingJob() {
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    if (!job) {
        return nullptr;
    }
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
        CloseHandle(job);
        return nullptr;
    }
    return job;
}

// Hands what the program writes to `console` until the program has ended,
// and returns its exit code. The program is watched, not the pipe: whatever
// it started may keep the pipe open after it has ended.
DWORD PassOutputUntilExit(HANDLE process, HANDLE readEnd, ConsoleOutput& console) {
    char buffer[4096];
    const auto readAvailable = [&] {
        while (true) {
            DWORD available = 0;
            if (!PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr) ||
                available == 0) {
                return;
            }
            DWORD received = 0;
            if (!ReadFile(readEnd, buffer, std::min<DWORD>(available, sizeof buffer), &received,
                          nullptr) ||
                received == 0) {
                return;
            }
            console.Write(std::string_view(buffer, received));
        }
    };
    while (true) {
        const DWORD waited = WaitForSingleObject(process, kWaitingMilliseconds);
        readAvailable();
        if (waited != WAIT_TIMEOUT) {
            DWORD exitCode = 128;
            GetExitCodeProcess(process, &exitCode);
            return exitCode;
        }
        console.Waiting();
    }
}

// The handles the program gets as its standard input, output and error,
// inherited by it and by nothing else started meanwhile.
struct Streams {
    Handle nullDevice;
    Handle outputRead;
    Handle outputWrite;
    bool set = false;
};

DWORD OpenStreams(bool hidden, bool capturing, Streams& streams) {
    if (!hidden && !capturing) {
        return 0;
    }
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    streams.nullDevice.Reset(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                                         OPEN_EXISTING, 0, nullptr));
    if (!streams.nullDevice) {
        return GetLastError();
    }
    if (capturing) {
        HANDLE read = nullptr;
        HANDLE write = nullptr;
        if (!CreatePipe(&read, &write, &inherited, 0)) {
            return GetLastError();
        }
        streams.outputRead.Reset(read);
        streams.outputWrite.Reset(write);
        // Only the program's end is inherited.
        SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
    }
    streams.set = true;
    return 0;
}

DWORD Spawn(const std::string& commandLine, const std::wstring& program, bool wait, bool hidden,
            ConsoleOutput* console, DWORD& exitCode, std::string* lastOutput,
            const fs::path& folder) {
    // The output goes through a pipe to the console shown for it, or to be
    // kept for a message; a program that writes to this program's console
    // has been seen there.
    const bool capturing = wait && (console || (hidden && lastOutput));
    Streams streams;
    if (const DWORD error = OpenStreams(hidden, capturing, streams)) {
        return error;
    }
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    std::vector<HANDLE> inherited;
    if (streams.set) {
        const HANDLE output = capturing ? streams.outputWrite.get() : streams.nullDevice.get();
        startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
        startup.StartupInfo.hStdInput = streams.nullDevice.get();
        startup.StartupInfo.hStdOutput = output;
        startup.StartupInfo.hStdError = output;
        inherited = {streams.nullDevice.get()};
        if (output != streams.nullDevice.get()) {
            inherited.push_back(output);
        }
    }
    // Every other inheritable handle of this process stays here: a tool that
    // held the end of another run's pipe would keep that run waiting.
    std::unique_ptr<char[]> attributeBuffer;
    DWORD flags = CREATE_UNICODE_ENVIRONMENT | CREATE_SUSPENDED;
    if (!inherited.empty()) {
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        attributeBuffer.reset(new char[size]);
        auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributeBuffer.get());
        if (InitializeProcThreadAttributeList(list, 1, 0, &size) &&
            UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited.data(),
                                      inherited.size() * sizeof(HANDLE), nullptr, nullptr)) {
            startup.lpAttributeList = list;
            flags |= EXTENDED_STARTUPINFO_PRESENT;
        }
    }
    // Hidden: no console window of its own either, which a program started
    // from the desktop program would otherwise get.
    if (hidden || capturing) {
        flags |= CREATE_NO_WINDOW;
    }
    if (!wait) {
        // A detached program runs on by itself, outside any job of ours.
        flags |= CREATE_BREAKAWAY_FROM_JOB;
    }

    Handle job;
    if (wait) {
        job.Reset(MakeKillingJob());
        if (!job) {
            return GetLastError();
        }
    }
    std::wstring line = WideText(commandLine);
    const std::wstring workFolder = folder.empty() ? std::wstring() : folder.wstring();
    // The interrupt handler must learn the tool's job before it can run, or
    // an interrupt in between would end this program and leave the tool.
    std::optional<HoldInterrupts> held;
    if (wait && InterruptHandlingInstalled()) {
        held.emplace();
    }
    PROCESS_INFORMATION started{};
    BOOL created = CreateProcessW(
        program.c_str(), line.data(), nullptr, nullptr, !inherited.empty(), flags, nullptr,
        workFolder.empty() ? nullptr : workFolder.c_str(), &startup.StartupInfo, &started);
    if (!created && !wait && GetLastError() == ERROR_ACCESS_DENIED) {
        // A job of our own caller's that allows no breakaway: run inside it.
        created = CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, !inherited.empty(),
                                 flags & ~CREATE_BREAKAWAY_FROM_JOB, nullptr,
                                 workFolder.empty() ? nullptr : workFolder.c_str(),
                                 &startup.StartupInfo, &started);
    }
    if (startup.lpAttributeList) {
        DeleteProcThreadAttributeList(startup.lpAttributeList);
    }
    if (!created) {
        return GetLastError();
    }
    Handle process(started.hProcess);
    Handle thread(started.hThread);
    if (wait && !AssignProcessToJobObject(job.get(), process.get())) {
        const DWORD error = GetLastError();
        TerminateProcess(process.get(), 128);
        WaitForSingleObject(process.get(), INFINITE);
        return error;
    }
    if (wait) {
        SetRunningToolJob(job.get());
    }
    held.reset();
    ResumeThread(thread.get());
    thread.Close();
    streams.outputWrite.Close();
    streams.nullDevice.Close();

    if (!wait) {
        return 0;
    }
    if (capturing) {
        OutputTail tail(console);
        tail.Begin(commandLine);
        exitCode = PassOutputUntilExit(process.get(), streams.outputRead.get(), tail);
        tail.End(static_cast<int>(exitCode));
        if (lastOutput) {
            *lastOutput = tail.LastLines();
        }
    } else {
        WaitForSingleObject(process.get(), INFINITE);
        exitCode = 128;
        GetExitCodeProcess(process.get(), &exitCode);
    }
    SetRunningToolJob(nullptr);
    return 0;
}

}  // namespace

int StartCommand(const std::string& commandLine, bool wait, bool showConsole, int& exitCode,
                 std::string* lastOutput, const fs::path& folder) {
    const std::vector<std::string> arguments = SplitCommandLine(commandLine);
    if (arguments.empty() || arguments.front().empty()) {
        return ERROR_FILE_NOT_FOUND;
    }
    if (commandLine.find('\0') != std::string::npos) {
        return ERROR_INVALID_PARAMETER;
    }
    std::wstring program;
    if (const DWORD error = FindProgram(arguments.front(), program)) {
        return static_cast<int>(error);
    }
    ConsoleOutput* console = showConsole && wait ? InstalledConsoleOutput() : nullptr;
    DWORD processExit = 0;
    const DWORD error =
        Spawn(commandLine, program, wait, !showConsole, console, processExit, lastOutput, folder);
    exitCode = static_cast<int>(processExit);
    return static_cast<int>(error);
}

WatchedProgram::WatchedProgram(int processId, std::string editedFile)
    : processId_(processId), editedFile_(std::move(editedFile)) {}

WatchedProgram::~WatchedProgram() = default;

// The shell has already said whether the file has a program to open it.
bool WatchedProgram::Ended(int& exitCode) {
    exitCode = exitCode_;
    return true;
}

// The file's own program, as Explorer would open it (Notepad for a text
// file unless the user chose another).
std::unique_ptr<WatchedProgram> OpenWithDesktop(const fs::path& file) {
    const std::string commandLine = "notepad " + QuoteArgument(file.string());
    if (file.empty()) {
        ShowStartFailure(commandLine, ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    const std::wstring path = file.wstring();
    SHELLEXECUTEINFOW open{};
    open.cbSize = sizeof open;
    open.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    open.lpVerb = L"open";
    open.lpFile = path.c_str();
    open.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&open)) {
        const DWORD error = GetLastError();
        // A file without a program of its own goes to Notepad.
        if (error != ERROR_NO_ASSOCIATION ||
            !RunCommand(commandLine, RunMode::Detached, Console::Shown)) {
            if (error != ERROR_NO_ASSOCIATION) {
                ShowStartFailure(commandLine, static_cast<int>(error));
            }
            return nullptr;
        }
    }
    return std::unique_ptr<WatchedProgram>(new WatchedProgram(0, file.string()));
}

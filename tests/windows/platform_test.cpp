// The Windows half of the platform layer, on Windows as Wine makes it: tools
// started, read and ended with their job, the locks, the run's private
// folder of carried tools, and the simulator found in either view of the
// registry. The program is its own helper: started with one of the words
// below, it does one thing that a test needs done in a process that is then
// ended from outside.

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>
#include <shellapi.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "simulator/carried_tools.h"
#include "simulator/message_presenter.h"
#include "simulator/process_exit.h"
#include "simulator/run_command.h"
#include "simulator/simulator_root.h"
#include "simulator/windows_text.h"
#include "simulator/working_folder_lock.h"

namespace fs = std::filesystem;

namespace {

// A null module means the running program itself. The length leaves out the terminating zero, and
// it is 0 on failure, which gives an empty path.
fs::path ThisProgram() {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    return fs::path(std::wstring(path, length));
}

// The waiting tool has to lie beside the test program.
fs::path WaitingTool() {
    return ThisProgram().parent_path() / "velmora_waiting_tool.exe";
}

// A folder of its own below the temporary folder, removed with it; its name
// holds letters outside ASCII, as a user's folders may.
class TempFolder {
  public:
    // The process id keeps the folders of the test and its helpers apart, and the counter those
    // within one process. Process 4711 names its first folder "velmora test été 4711-1".
    TempFolder() {
        wchar_t temp[MAX_PATH + 1];
        GetTempPathW(MAX_PATH + 1, temp);
        path_ = fs::path(temp) /
                (L"velmora test \u00e9t\u00e9 " + std::to_wstring(GetCurrentProcessId()) + L"-" +
                 std::to_wstring(++count_));
        fs::create_directories(path_);
    }
    // The form with an error code does not throw for a file that cannot be removed, such as one
    // still held open; a throw out of a destructor would end the program.
    ~TempFolder() {
        std::error_code error;
        fs::remove_all(path_, error);
    }
    const fs::path& path() const { return path_; }

  private:
    // Shared by all objects of the class, so two folders alive at once have different names.
    static inline int count_ = 0;
    fs::path path_;
};

// This program started again with `arguments`, its environment changed by
// `variable`=`value` when given; the caller waits for it or ends it.
PROCESS_INFORMATION StartHelper(const std::wstring& arguments, const wchar_t* variable = nullptr,
                                const std::wstring& value = {}) {
    // The program's path is quoted because it may hold spaces. CreateProcessW may write into the
    // command line, so it gets a buffer of its own and no constant text.
    std::wstring line = L"\"" + ThisProgram().wstring() + L"\" " + arguments;
    std::wstring previous = variable ? WideEnvironment(variable) : std::wstring();
    if (variable) {
        // The helper inherits a copy of this process's environment, so the variable is changed
        // here for the moment of the start and put back below. An earlier value that was empty is
        // put back as no variable at all.
        SetEnvironmentVariableW(variable, value.c_str());
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    const BOOL created = CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                        nullptr, &startup, &started);
    if (variable) {
        SetEnvironmentVariableW(variable, previous.empty() ? nullptr : previous.c_str());
    }
    EXPECT_TRUE(created) << GetLastError();
    // The thread's handle is not needed any more; the process's handle stays open for the caller,
    // and WaitForHelper closes it.
    CloseHandle(started.hThread);
    return started;
}

// Call this once for a helper, since it closes the process's handle. It waits at most 60 seconds;
// a helper still running then gives Windows' code for a live process, 259, and not an exit code of
// its own.
DWORD WaitForHelper(const PROCESS_INFORMATION& helper) {
    WaitForSingleObject(helper.hProcess, 60000);
    DWORD exitCode = 0;
    GetExitCodeProcess(helper.hProcess, &exitCode);
    CloseHandle(helper.hProcess);
    return exitCode;
}

// Waits up to `seconds` for `done`.
template <typename Done>
bool WaitFor(Done done, int seconds = 20) {
    // Ten looks a second: 20 seconds are 200 looks, 100 ms apart. The last look after the loop
    // catches what happened during the final pause.
    for (int tick = 0; tick < seconds * 10; ++tick) {
        if (done()) {
            return true;
        }
        Sleep(100);
    }
    return done();
}

// Counts by file name across the processes of the system, whatever started them, so a second run
// of these tests at the same time would disturb the count.
int RunningCopies(const wchar_t* executable) {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry{};
    // Process32FirstW fails unless the size is filled in beforehand.
    entry.dwSize = sizeof entry;
    int count = 0;
    for (BOOL more = Process32FirstW(snapshot, &entry); more;
         more = Process32NextW(snapshot, &entry)) {
        count += _wcsicmp(entry.szExeFile, executable) == 0 ? 1 : 0;
    }
    CloseHandle(snapshot);
    return count;
}

std::string Quoted(const fs::path& path) {
    return QuoteArgument(path.string());
}

TEST(RunCommandOnWindows, StartsAToolAndReadsItsOutputAndExitCode) {
    TempFolder work;
    int exitCode = -1;
    std::string lastOutput;
    // There is no space before the & because cmd would echo it as part of the line. The exit code
    // starts at -1, so the 3 can come from nowhere but the tool.
    ASSERT_TRUE(RunCommand("cmd /c \"echo first& echo second& cd& exit 3\"", RunMode::WaitForEnd,
                           Console::Hidden, exitCode, lastOutput, work.path()));
    EXPECT_EQ(exitCode, 3);
    // The tool works in the folder it was given, whatever its name; cmd
    // writes it in the console's code page.
    const std::wstring folder = work.path().wstring();
    // Four bytes for each UTF-16 unit leave ample room; the string is then cut to the length
    // written. The input's length is passed, so no terminating zero is counted.
    std::string inConsoleCodePage(folder.size() * 4, '\0');
    inConsoleCodePage.resize(static_cast<size_t>(WideCharToMultiByte(
        CP_OEMCP, 0, folder.data(), static_cast<int>(folder.size()), inConsoleCodePage.data(),
        static_cast<int>(inConsoleCodePage.size()), nullptr, nullptr)));
    // The text is expected with plain line feeds and without the line end after the last line.
    EXPECT_EQ(lastOutput, "first\nsecond\n" + inConsoleCodePage);
}

TEST(RunCommandOnWindows, AProgramThatIsNotThereIsAStartFailure) {
    std::vector<std::string> shown;
    struct Recorder final : MessagePresenter {
        explicit Recorder(std::vector<std::string>& texts) : texts_(texts) {}
        void ShowMessage(const std::string& text, const std::string&, MessageIcon) override {
            texts_.push_back(text);
        }
        std::vector<std::string>& texts_;
    };
    Recorder recorder(shown);
    // RunCommand tells the user of a failed start through the installed presenter. The recorder
    // lives on the stack, so the previous presenter goes back in before this test can return.
    MessagePresenter* previous = InstallMessagePresenter(&recorder);
    int exitCode = -1;
    const bool started =
        RunCommand("no-such-tool.exe /np", RunMode::WaitForEnd, Console::Hidden, exitCode);
    InstallMessagePresenter(previous);
    EXPECT_FALSE(started);
    // The message names the whole command line, and 0x2 is Windows' code for a file that was not
    // found.
    EXPECT_EQ(shown, std::vector<std::string>{"CreateProcess (no-such-tool.exe /np) failed: 0x2"});
}

// The job object ends the tool with the run that waits for it, however that
// run ends: here it is killed outright.
TEST(RunCommandOnWindows, AToolEndsWithTheRunThatWaitsForIt) {
    TempFolder work;
    const PROCESS_INFORMATION helper =
        StartHelper(L"--wait-for-tool \"" + work.path().wstring() + L"\"");
    // The tool writes this file in its working folder. Killing the helper earlier would prove
    // nothing, as there might be no tool yet to end.
    ASSERT_TRUE(WaitFor([&] { return fs::exists(work.path() / "waiting-tool-started.txt"); }))
        << "the tool never started";
    EXPECT_EQ(RunningCopies(L"velmora_waiting_tool.exe"), 1);
    // A terminated process runs none of its own cleanup code, so the tool's end has to come from
    // the system, when it closes the helper's handle of the job.
    TerminateProcess(helper.hProcess, 9);
    WaitForHelper(helper);
    EXPECT_TRUE(WaitFor([] { return RunningCopies(L"velmora_waiting_tool.exe") == 0; }))
        << "the tool outlived its run";
    // Without this a tool that had simply finished by itself would pass as one that was ended.
    EXPECT_FALSE(fs::exists(work.path() / "waiting-tool-finished.txt"));
}

TEST(LockFilesOnWindows, AHeldLockRefusesASecondRunUntilItIsReleased) {
    TempFolder work;
    const WorkingFolder folder(work.path());
    std::string refusal;
    {
        // The inner block sets the life of the first lock; leaving it releases the lock without an
        // explicit call, and the attempt after the block depends on that.
        WorkingFolderLock first;
        ASSERT_TRUE(first.Acquire(folder, refusal)) << refusal;
        WorkingFolderLock second;
        EXPECT_FALSE(second.Acquire(folder, refusal));
        EXPECT_EQ(refusal, "Another Velmora is working in this folder (" + work.path().string() +
                               "). Wait until it has finished, or work in another folder, and "
                               "start again.");
        // The file stays readable for others while it is held.
        std::ifstream in(work.path() / kWorkingFolderLockName);
        EXPECT_TRUE(in.is_open());
    }
    WorkingFolderLock again;
    EXPECT_TRUE(again.Acquire(folder, refusal)) << refusal;
}

TEST(LockFilesOnWindows, ALockHeldByAnEndedProcessIsFreeAgain) {
    TempFolder work;
    const PROCESS_INFORMATION helper =
        StartHelper(L"--hold-lock \"" + work.path().wstring() + L"\"");
    // The helper writes this file after it got the lock, so from here on the lock is known to be
    // held.
    ASSERT_TRUE(WaitFor([&] { return fs::exists(work.path() / "holding.txt"); }))
        << "the helper never held the lock";
    int fd = -1;
    std::string reason;
    // The same call is made before and after the helper's end, so the helper is all that makes the
    // difference between Busy and Held.
    EXPECT_EQ(TakeLockFile(work.path(), kWorkingFolderLockName, fd, reason), LockResult::Busy);
    TerminateProcess(helper.hProcess, 9);
    // TerminateProcess returns before the process is gone. The lock is free once the system has
    // closed the helper's handles, so the wait has to come before the second attempt.
    WaitForHelper(helper);
    EXPECT_EQ(TakeLockFile(work.path(), kWorkingFolderLockName, fd, reason), LockResult::Held)
        << reason;
}

// Whom the entries of `folder`'s access list let in.
struct FolderAccess {
    // Security identifiers in their text form, S-1-..., in the order of the access list.
    std::vector<std::wstring> allowed;
};

// Collects the entries that allow something and passes over those of other types. The result is
// empty when the list cannot be read, so a caller has to look for an expected entry and not just
// for the lack of foreign ones.
FolderAccess AccessOf(const fs::path& folder) {
    FolderAccess access;
    PACL list = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(folder.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, &list, nullptr, &descriptor) != ERROR_SUCCESS) {
        return access;
    }
    for (DWORD i = 0; list && i < list->AceCount; ++i) {
        void* entry = nullptr;
        if (GetAce(list, i, &entry) &&
            static_cast<ACE_HEADER*>(entry)->AceType == ACCESS_ALLOWED_ACE_TYPE) {
            wchar_t* sid = nullptr;
            // SidStart is the first part of an identifier that lies inside the entry itself, so
            // its address serves as the identifier's address.
            ConvertSidToStringSidW(&static_cast<ACCESS_ALLOWED_ACE*>(entry)->SidStart, &sid);
            // An identifier that cannot be converted is kept as "?", which equals no account and
            // so fails the comparison instead of vanishing.
            access.allowed.push_back(sid ? sid : L"?");
            LocalFree(sid);
        }
    }
    // The list is a part of the descriptor, so it is not freed separately and must not be used
    // after this.
    LocalFree(descriptor);
    return access;
}

// The identifier of the LocalSystem account, the same on every Windows.
constexpr const wchar_t* kSystem = L"S-1-5-18";

std::wstring ThisUser() {
    HANDLE token = nullptr;
    OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
    DWORD size = 0;
    // The first call has no buffer and fails by design; it reports the size needed for the second.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    GetTokenInformation(token, TokenUser, buffer.data(), size, &size);
    CloseHandle(token);
    wchar_t* sid = nullptr;
    // The identifier that TOKEN_USER points to lies in the same buffer, so the buffer must live
    // until the text is made.
    ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &sid);
    std::wstring text = sid ? sid : L"";
    LocalFree(sid);
    return text;
}

std::vector<fs::path> RunFolders(const fs::path& temp) {
    std::vector<fs::path> folders;
    for (const fs::directory_entry& entry : fs::directory_iterator(temp)) {
        // Searching backwards from position 0 can match at the very start and nowhere else, which
        // makes this a test for the prefix.
        if (entry.path().filename().wstring().rfind(L"velmora-run-", 0) == 0) {
            folders.push_back(entry.path());
        }
    }
    return folders;
}

// Extracted by a helper whose TEMP is `temp`; it prints the tool's path.
std::string ExtractInHelper(const fs::path& temp, const std::wstring& how) {
    const fs::path printed = temp / "printed.txt";
    // TMP is set because Windows looks at it before TEMP when it is asked for the temporary
    // folder.
    const PROCESS_INFORMATION helper =
        StartHelper(how + L" \"" + printed.wstring() + L"\"", L"TMP", temp.wstring());
    // The helper prints the path as its last step before it hangs, so the file shows that the tool
    // is in place. Killed there, the helper does not reach its cleanup.
    if (how == L"--extract-and-hang") {
        EXPECT_TRUE(WaitFor([&] { return fs::exists(printed); }));
        TerminateProcess(helper.hProcess, 9);
    }
    // 9 is the code given to TerminateProcess above; a helper left to itself returns 0.
    EXPECT_EQ(WaitForHelper(helper), how == L"--extract-and-hang" ? 9u : 0u);
    std::ifstream in(printed, std::ios::binary);
    std::string path;
    std::getline(in, path);
    return path;
}

TEST(CarriedToolsOnWindows, ARunsToolsGoToAPrivateFolderThatGoesWithTheRun) {
    TempFolder temp;
    const fs::path tool = PathFromUtf8(ExtractInHelper(temp.path(), L"--extract"));
    // The helper ran the tool from there before it ended.
    EXPECT_EQ(tool.filename().wstring().rfind(L"qor", 0), 0u) << tool;
    EXPECT_EQ(tool.extension(), ".exe");
    // The tool lies in the run's folder and that lies in the temporary one, so two steps up from
    // the file lead back to `temp`.
    EXPECT_EQ(tool.parent_path().parent_path(), temp.path());
    // The helper writes this file when the tool ended with 0 and printed something, which shows
    // that the extracted program could really be started.
    EXPECT_TRUE(fs::exists(temp.path() / "tool-ran.txt"));
    // Its end removed the folder.
    EXPECT_TRUE(RunFolders(temp.path()).empty());
}

TEST(CarriedToolsOnWindows, TheFolderIsOnlyThisUsersAndAKilledRunsFolderGoesWithTheNextRun) {
    TempFolder temp;
    const fs::path tool = PathFromUtf8(ExtractInHelper(temp.path(), L"--extract-and-hang"));
    const fs::path folder = tool.parent_path();
    ASSERT_TRUE(fs::exists(tool)) << tool;
    // Nobody but this user, and the system itself, which may open anything
    // anyway; nothing is inherited from the temporary folder.
    const FolderAccess access = AccessOf(folder);
    // The loop below would pass on an empty list, as after a failed read, so this user has to be
    // found first.
    EXPECT_NE(std::find(access.allowed.begin(), access.allowed.end(), ThisUser()),
              access.allowed.end());
    for (const std::wstring& sid : access.allowed) {
        EXPECT_TRUE(sid == ThisUser() || sid == kSystem) << Utf8Text(sid);
    }
    // The temporary folder has a list of its own; an equal one here would suggest that the run's
    // folder just took it over.
    EXPECT_NE(AccessOf(temp.path()).allowed, access.allowed);
    // The next run, here a second helper, cleans up after the killed one.
    ExtractInHelper(temp.path(), L"--extract");
    // The folder's path was kept from the first helper, so this checks the very folder left
    // behind; the next line checks that the second helper left none either.
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_TRUE(RunFolders(temp.path()).empty());
}

// The simulator's key in one view of the registry for the life of the
// object, the key of the other view removed; what was there before comes
// back afterwards.
class SimulatorKey {
  public:
    static constexpr const wchar_t* kPath =
        L"SOFTWARE\\Microsoft\\Microsoft Games\\Flight Simulator\\8.0";

    // Both views are read before a test can change them, and the destructor writes them back.
    SimulatorKey() : saved32_(Read(KEY_WOW64_32KEY)), saved64_(Read(KEY_WOW64_64KEY)) {}
    ~SimulatorKey() {
        Restore(KEY_WOW64_32KEY, saved32_);
        Restore(KEY_WOW64_64KEY, saved64_);
    }

    // Both views are cleared first, so a value of the case before cannot be found in place of this
    // one. Writing below HKEY_LOCAL_MACHINE needs the rights for it; without them the assertion
    // records a failure and leaves this method, not the test that called it.
    void Set(REGSAM view, DWORD type, const std::wstring& value) {
        Remove(KEY_WOW64_32KEY);
        Remove(KEY_WOW64_64KEY);
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kPath, 0, nullptr, 0, KEY_WRITE | view,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        // The size is in bytes and includes the terminating zero: C:\FS2002 has 9 characters, so
        // 10 * 2 = 20 bytes.
        RegSetValueExW(key, L"EXE Path", 0, type, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
    }
    // A key that is not there makes the call return an error, which is ignored, so this may be
    // called at any time.
    void Remove(REGSAM view) { RegDeleteKeyExW(HKEY_LOCAL_MACHINE, kPath, view, 0); }

  private:
    struct Saved {
        bool present = false;
        std::wstring value;
    };
    static Saved Read(REGSAM view) {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kPath, 0, KEY_READ | view, &key) != ERROR_SUCCESS) {
            return {};
        }
        wchar_t buffer[260] = {};
        // The registry does not promise a terminating zero. The buffer is filled with zeros and
        // its last character is not offered, so 518 of the 520 bytes can be written and the text
        // still ends.
        DWORD size = sizeof buffer - sizeof(wchar_t);
        RegQueryValueExW(key, L"EXE Path", nullptr, nullptr, reinterpret_cast<BYTE*>(buffer),
                         &size);
        RegCloseKey(key);
        return {true, buffer};
    }
    // The key is removed first, so one that a test made goes away even if there was none before.
    void Restore(REGSAM view, const Saved& saved) {
        Remove(view);
        if (saved.present) {
            HKEY key = nullptr;
            RegCreateKeyExW(HKEY_LOCAL_MACHINE, kPath, 0, nullptr, 0, KEY_WRITE | view, nullptr,
                            &key, nullptr);
            RegSetValueExW(key, L"EXE Path", 0, REG_SZ,
                           reinterpret_cast<const BYTE*>(saved.value.c_str()),
                           static_cast<DWORD>((saved.value.size() + 1) * sizeof(wchar_t)));
            RegCloseKey(key);
        }
    }
    Saved saved32_;
    Saved saved64_;
};

TEST(SimulatorRootOnWindows, IsFoundInEitherViewOfTheRegistry) {
    SimulatorKey key;
    struct Case {
        REGSAM view;
        DWORD type;
        std::wstring value;
        std::optional<std::string> root;
        int failure;
    };
    const Case cases[] = {
        // Where the 32-bit setup puts it, which a 64-bit program asks for.
        {KEY_WOW64_32KEY, REG_SZ, L"C:\\FS2002", "C:\\FS2002", 0},
        {KEY_WOW64_64KEY, REG_SZ, L"D:\\Games\\FS2002", "D:\\Games\\FS2002", 0},
        // Letters beyond ASCII come as the program's UTF-8.
        {KEY_WOW64_32KEY, REG_SZ, L"C:\\Jeux \u00e9t\u00e9", "C:\\Jeux \xc3\xa9t\xc3\xa9", 0},
        // The expandable type does not count.
        {KEY_WOW64_32KEY, REG_EXPAND_SZ, L"%ProgramFiles%\\FS2002", std::nullopt, 1},
    };
    // A case sets up the registry anew, so their order does not matter. The failure code starts at
    // 0, and the last case expects 1 for a value of the wrong type.
    for (const Case& c : cases) {
        key.Set(c.view, c.type, c.value);
        int failure = 0;
        EXPECT_EQ(FindSimulatorRoot(failure), c.root) << Utf8Text(c.value);
        EXPECT_EQ(failure, c.failure) << Utf8Text(c.value);
    }
    // With the key gone from both views the code is 2, which tells a missing key from the
    // unsuitable value above.
    key.Remove(KEY_WOW64_32KEY);
    key.Remove(KEY_WOW64_64KEY);
    int failure = 0;
    EXPECT_EQ(FindSimulatorRoot(failure), std::nullopt);
    EXPECT_EQ(failure, 2);
}

TEST(SimulatorRootOnWindows, AFolderWithLettersBeyondAsciiIsFound) {
    TempFolder folder;
    fs::path found;
    std::string reason;
    // The folder's name holds accented letters, so the narrow text passed in has to lead back to
    // the same path.
    EXPECT_TRUE(LocateSimulatorFolder(folder.path().string(), found, reason)) << reason;
    EXPECT_EQ(found, folder.path());
    EXPECT_FALSE(LocateSimulatorFolder((folder.path() / "missing").string(), found, reason));
    EXPECT_NE(reason.find("there is no such folder"), std::string::npos) << reason;
}

// The helper's jobs.
int Helper(const std::wstring& what, const fs::path& argument) {
    // `argument` is a folder for the first two words and the file to print to for the others. Here
    // the tool works in that folder, and RunCommand does not return before the tool ends, which
    // gives the test time to kill this process.
    if (what == L"--wait-for-tool") {
        int exitCode = 0;
        RunCommand(Quoted(WaitingTool()), RunMode::WaitForEnd, Console::Hidden, exitCode, argument);
        return 0;
    }
    if (what == L"--hold-lock") {
        WorkingFolderLock lock;
        std::string refusal;
        if (lock.Acquire(WorkingFolder(argument), refusal)) {
            // Written once the lock is held, as the sign the test waits for.
            std::ofstream(argument / "holding.txt");
        }
        // The lock lives until this function returns. The limit of a minute ends a helper that no
        // test killed.
        Sleep(60000);
        return 0;
    }
    const std::string tool = ExtractTool(kToolSceneryDisassembler);
    int exitCode = -1;
    std::string output;
    RunCommand(QuoteArgument(tool) + " --version", RunMode::WaitForEnd, Console::Hidden, exitCode,
               output);
    if (exitCode == 0 && !output.empty()) {
        std::ofstream(argument.parent_path() / "tool-ran.txt") << output;
    }
    // Comes after the tool was run, since the waiting test takes this file as the sign to go on.
    // Binary mode keeps the line feed single.
    std::ofstream(argument, std::ios::binary) << tool << "\n";
    if (what == L"--extract-and-hang") {
        Sleep(60000);
    }
    // Removes the folder with the extracted tools, as the end of a real run does. A hanging helper
    // gets here only if nobody ends it within the minute.
    RunExitCleanups();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int count = 0;
    // The wide command line is read instead of argv, whose narrow text could lose letters of the
    // folder names that are passed on.
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    // A helper is started with exactly one word and one path, which makes three with the program's
    // name. Options of GoogleTest such as --gtest_filter begin with the same two dashes and are
    // left to the test run. Any other word that gets through is taken by Helper as an extraction.
    if (count == 3 && std::wstring(arguments[1]).rfind(L"--", 0) == 0 &&
        std::wstring(arguments[1]).rfind(L"--gtest", 0) != 0) {
        return Helper(arguments[1], fs::path(arguments[2]));
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#include "simulator/run_command.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/simulator/process_test_support.h"
#include "tests/support/test_support.h"
#include "tests/support/wine_prefix.h"

namespace {

using testing::ElementsAre;
using testing_support::MakeFifo;
using testing_support::ReadFifo;
using testing_support::ReadFile;
using testing_support::RecordingPresenter;
using testing_support::ScopedCurrentDir;
using testing_support::ScopedEnv;
using testing_support::StandardOutputCapture;
using testing_support::TempDir;
using testing_support::WriteFile;
using testing_support::WriteScript;
namespace fs = std::filesystem;

// One command line and the exact list it must split into. An empty line gives an empty list, not
// one empty argument.
struct SplitCase {
    std::string line;
    std::vector<std::string> arguments;
};

// Backslashes count only in front of a quote: an even number is halved and the quote opens or
// closes, an odd number is halved and the quote is literal. Three and a quote therefore give one
// backslash and a quote character, four give two backslashes and an opening quote. Before other
// characters they stay as written.
TEST(SplitCommandLine, FollowsTheWindowsRules) {
    // In the line a"b"" c d the first quote opens, and the doubled quote inside stands for one
    // literal quote without closing anything. The blanks after it are still quoted, so the whole
    // line is the single argument ab" c d.
    const SplitCase cases[] = {
        {"", {}},
        {"a b\t c", {"a", "b", "c"}},
        {"prog  ", {"prog"}},
        {R"("a b" c)", {"a b", "c"}},
        {R"(a"b c"d)", {"ab cd"}},
        {R"("ab\"c" "\\" d)", {"ab\"c", "\\", "d"}},
        {R"(a\\\b d"e f"g h)", {R"(a\\\b)", "de fg", "h"}},
        {R"(a\\\"b c d)", {R"(a\"b)", "c", "d"}},
        {R"(a\\\\"b c" d e)", {R"(a\\b c)", "d", "e"}},
        {R"(a"b"" c d)", {"ab\" c d"}},
        {R"(a "" b)", {"a", "", "b"}},
        {R"("")", {""}},
        {R"("unterminated quote)", {"unterminated quote"}},
        {R"(C:\FS2002\tools\qor1F.exe /np)", {R"(C:\FS2002\tools\qor1F.exe)", "/np"}},
        {R"(notepad "C:\Program Files\FS2002\aircraft.cfg")",
         {"notepad", R"(C:\Program Files\FS2002\aircraft.cfg)"}},
        // A line that starts with a blank has no program name.
        {" /np", {"", "/np"}},
        {"   ", {""}},
    };
    for (const SplitCase& c : cases) {
        EXPECT_EQ(SplitCommandLine(c.line), c.arguments) << "line: " << c.line;
    }
}

// Quotes are added only where splitting would otherwise go wrong: around a blank and around an
// empty argument, which would vanish without them.
TEST(QuoteArgument, LeavesPlainArgumentsAsTheyAre) {
    EXPECT_EQ(QuoteArgument("air_class.cfg"), "air_class.cfg");
    EXPECT_EQ(QuoteArgument(R"(C:\dir\file.txt)"), R"(C:\dir\file.txt)");
    EXPECT_EQ(QuoteArgument("a b"), R"("a b")");
    EXPECT_EQ(QuoteArgument(""), R"("")");
    // The backslash at the end must be doubled because the closing quote follows it. Left single
    // it would make that quote literal, and the argument would swallow what comes next.
    EXPECT_EQ(QuoteArgument(R"(dir with blank\)"), R"("dir with blank\\")");
}

// Every quoted argument must come back unchanged, at the program's place and
// among other arguments.
void ExpectRoundTrip(const std::string& argument) {
    const std::string quoted = QuoteArgument(argument);
    // With "prog" in front the argument is split as an ordinary one, and "next" shows that its
    // quoting was closed again.
    EXPECT_THAT(SplitCommandLine("prog " + quoted + " next"), ElementsAre("prog", argument, "next"))
        << "quoted: " << quoted;
    // Here it also stands first, in the program's place, and a tab instead of a blank separates
    // the two.
    EXPECT_THAT(SplitCommandLine(quoted + "\t" + quoted), ElementsAre(argument, argument))
        << "quoted: " << quoted;
}

TEST(QuoteArgument, AnyArgumentSurvivesSplitting) {
    // Bytes above 0x7F are among these because they are negative where char is signed, and must
    // still come back unchanged.
    const std::string named[] = {
        "plain",
        "with blank",
        "tab\there",
        R"(quote"inside)",
        R"(trailing\)",
        R"(trailing\\)",
        R"(back\"q)",
        R"(\\server\x\)",
        "\"",
        "\\",
        "\"\"",
        "  ",
        "\xE9t\xE9 \x80",
        R"(odd "name" \ x\)",
    };
    for (const std::string& argument : named) {
        ExpectRoundTrip(argument);
    }
    // Every text of up to five characters from the characters that matter.
    const std::string alphabet = "a \t\"\\";
    std::vector<std::string> texts = {""};
    // The texts from begin to end are those of the current length, and each pass appends each of
    // the five characters to them. The passes add 5, 25, 125, 625 and 3125 texts to the empty one,
    // 3906 in all.
    for (size_t begin = 0, length = 0; length < 5; ++length) {
        // Taken before the inner loop, which makes the vector grow. Comparing with the live size
        // would never come to an end.
        const size_t end = texts.size();
        for (size_t i = begin; i < end; ++i) {
            for (char c : alphabet) {
                texts.push_back(texts[i] + c);
            }
        }
        begin = end;
    }
    for (const std::string& argument : texts) {
        ExpectRoundTrip(argument);
        // Stops at the first failure, since one broken rule would otherwise be reported for a
        // large share of the texts.
        if (testing::Test::HasFailure()) {
            FAIL() << "first failing argument: [" << argument << "]";
        }
    }
}

// Gives each test its own folders, environment and message recorder. The order of the members
// matters, as they are initialised in the order of their declaration and destroyed in reverse.
class RunCommandTest : public testing::Test {
  protected:
    RunCommandTest()
        : work(root / "work"),
          scripts(root / "scripts with blank"),
          bin(root / "bin"),
          createFolders((fs::create_directories(work), fs::create_directories(scripts),
                         fs::create_directories(bin), 0)),
          inWork(work),
          noDisplay("DISPLAY", std::nullopt),
          noWaylandDisplay("WAYLAND_DISPLAY", std::nullopt),
          path("PATH", testing_support::PathWith(bin)) {}

    // The command line that runs `script` with its arguments, each quoted.
    std::string Line(const fs::path& script, const std::vector<std::string>& arguments = {}) {
        // The scripts folder has blanks in its name, so an unquoted path would fall apart into
        // several arguments and name no program.
        std::string line = QuoteArgument(script.string());
        for (const std::string& argument : arguments) {
            line += " " + QuoteArgument(argument);
        }
        return line;
    }

    // Expects the run to be refused with exactly one error message that quotes the line as given.
    // Messages are cleared first, so a test can call this several times in a row.
    void ExpectStartFailure(const std::string& line, const std::string& code) {
        presenter.messages.clear();
        EXPECT_FALSE(RunCommand(line, RunMode::WaitForEnd, Console::Hidden)) << line;
        // Must be an ASSERT, because the lines below index the first message. It leaves only this
        // helper; the calling test goes on.
        ASSERT_EQ(presenter.messages.size(), 1u) << line;
        EXPECT_EQ(presenter.messages[0].text, "CreateProcess (" + line + ") failed: " + code);
        EXPECT_EQ(presenter.messages[0].caption, "Velmora");
        EXPECT_EQ(presenter.messages[0].icon, MessageIcon::Error);
    }

    // Declared first so that it is destroyed last, after the guards below that depend on its
    // folders.
    TempDir root;
    fs::path work;
    fs::path scripts;
    fs::path bin;
    // Holds nothing of use. Its initialiser creates the three folders, and its place between the
    // paths and inWork makes that happen before the work folder becomes current.
    int createFolders;
    ScopedCurrentDir inWork;
    // Tests start without a display, whatever the machine running them offers. A test that needs
    // one sets its own DISPLAY on top.
    ScopedEnv noDisplay;
    ScopedEnv noWaylandDisplay;
    ScopedEnv path;
    RecordingPresenter presenter;
};

TEST_F(RunCommandTest, WaitReturnsOnlyAfterTheProgramHasEnded) {
    const fs::path script = scripts / "late writer";
    // The pause comes before the file is written, so a run that returned early would find no
    // result file.
    WriteScript(script, "sleep 1\necho done > \"$1\"\n");
    EXPECT_TRUE(
        RunCommand(Line(script, {"result file.txt"}), RunMode::WaitForEnd, Console::Hidden));
    EXPECT_EQ(ReadFile(work / "result file.txt"), "done\n");
    EXPECT_TRUE(presenter.messages.empty());
}

TEST_F(RunCommandTest, WaitReportsHowTheProgramEnded) {
    // A program ended by a signal is reported as a shell does it, 128 plus the signal number, here
    // 137 for signal 9.
    const struct {
        const char* body;
        int exitCode;
    } cases[] = {
        {"exit 0\n", 0},
        {"exit 3\n", 3},
        {"kill -9 $$\n", 128 + 9},
    };
    for (const auto& c : cases) {
        const fs::path script = scripts / "ending";
        WriteScript(script, c.body);
        // Starts at a value no case expects, so that an exit code of 0 has to come from the run.
        int exitCode = -1;
        EXPECT_TRUE(RunCommand(Line(script), RunMode::WaitForEnd, Console::Hidden, exitCode))
            << c.body;
        EXPECT_EQ(exitCode, c.exitCode) << c.body;
    }
    int exitCode = -1;
    // The script still has the body of the last case and kills itself, yet a detached run reports
    // success and 0.
    EXPECT_TRUE(RunCommand(Line(scripts / "ending"), RunMode::Detached, Console::Hidden, exitCode));
    EXPECT_EQ(exitCode, 0) << "nothing is known of a program that runs on";
}

TEST_F(RunCommandTest, ProgramWithoutFolderIsFoundOnPathAndSharesTheWorkingFolder) {
    // The script lies outside the current folder and writes to a relative name, so one file shows
    // the PATH lookup, the shared folder and the inherited environment together.
    WriteScript(bin / "velmora-test-writer", "echo \"$PWD\" \"$VELMORA_TEST_MARK\" > out.txt\n");
    ScopedEnv mark("VELMORA_TEST_MARK", "inherited");
    EXPECT_TRUE(RunCommand("velmora-test-writer", RunMode::WaitForEnd, Console::Hidden));
    EXPECT_EQ(ReadFile(work / "out.txt"), work.string() + " inherited\n");
}

// The stages start their tools in the working folder without making it this
// process's own; a folder the program cannot work in is a start failure.
TEST_F(RunCommandTest, AProgramGivenAFolderWorksThereAndThisProcessStaysWhereItIs) {
    WriteScript(bin / "velmora-test-writer", "echo \"$PWD\" > out.txt\n");
    const fs::path other = root / "other folder";
    fs::create_directory(other);
    int exitCode = -1;
    std::string lastOutput;
    EXPECT_TRUE(RunCommand("velmora-test-writer", RunMode::WaitForEnd, Console::Hidden, exitCode,
                           lastOutput, other));
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(ReadFile(other / "out.txt"), other.string() + "\n");
    EXPECT_FALSE(fs::exists(work / "out.txt"));
    EXPECT_EQ(fs::current_path(), work);

    EXPECT_FALSE(RunCommand("velmora-test-writer", RunMode::WaitForEnd, Console::Hidden, exitCode,
                            root / "gone"));
    ASSERT_EQ(presenter.messages.size(), 1u);
    EXPECT_EQ(presenter.messages[0].text, "CreateProcess (velmora-test-writer) failed: 0x2");
    EXPECT_FALSE(fs::exists(root / "gone"));
}

TEST_F(RunCommandTest, StartFailureShowsTheCommandLineAndTheError) {
    WriteFile(work / "not-executable.sh", "#!/bin/sh\n");
    WriteFile(bin / "velmora-test-not-executable", "#!/bin/sh\n");
    ExpectStartFailure("nonexistent-program-xyz arg", "0x2");
    ExpectStartFailure("./nonexistent-program-xyz", "0x2");
    // What a caller builds from a failed extraction: nothing may start.
    ExpectStartFailure(" /np", "0x2");
    ExpectStartFailure("", "0x2");
    ExpectStartFailure("./not-executable.sh", "0xD");
    ExpectStartFailure("velmora-test-not-executable", "0xD");
}

TEST_F(RunCommandTest, HiddenConsoleSendsStandardStreamsToTheNullDevice) {
    const fs::path script = scripts / "streams";
    // The links are read into a variable first, because the redirection to $1 belongs to the last
    // echo only. $$ still names the script's own shell inside the substitution, where standard
    // output is a pipe.
    WriteScript(script,
                "echo visible\n"
                "streams=$(readlink /proc/$$/fd/0 /proc/$$/fd/1 /proc/$$/fd/2)\n"
                "echo \"$streams\" > \"$1\"\n");
    const fs::path captured = root / "captured.txt";
    {
        // The block ends the capture before the file is read and gives the test's own output back
        // to the terminal.
        StandardOutputCapture capture(captured);
        EXPECT_TRUE(RunCommand(Line(script, {"hidden.txt"}), RunMode::WaitForEnd, Console::Hidden));
    }
    EXPECT_EQ(ReadFile(captured), "");
    // This file also proves that the script ran, so the empty capture above means discarded output
    // and not a program that never started.
    EXPECT_EQ(ReadFile(work / "hidden.txt"), "/dev/null\n/dev/null\n/dev/null\n");

    // Without an installed console, even with a display and a terminal
    // emulator at hand, the output goes to Velmora's own terminal.
    WriteScript(bin / "x-terminal-emulator", "echo terminal > terminal.txt\n");
    ScopedEnv display("DISPLAY", ":99");
    {
        // Opening the capture file again truncates it, so it holds the output of this run alone.
        StandardOutputCapture capture(captured);
        EXPECT_TRUE(RunCommand(Line(script, {"shown.txt"}), RunMode::WaitForEnd, Console::Shown));
    }
    EXPECT_EQ(ReadFile(captured), "visible\n");
    EXPECT_FALSE(fs::exists(work / "terminal.txt"));
}

TEST_F(RunCommandTest, ProgramInheritsNoOtherDescriptors) {
    // Opened without O_CLOEXEC on purpose: the descriptor would pass to the program unless the run
    // itself keeps it back.
    const int plain = open((root / "open file").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(plain, 3);
    // A copy made by dup2 does not have close-on-exec set either. The high number catches a run
    // that closes only the first few descriptors.
    ASSERT_EQ(dup2(plain, 100), 100);
    const fs::path script = scripts / "descriptors";
    // The first argument names the result file and is shifted away; the rest are the descriptor
    // numbers to look up in the script's own /proc entry.
    WriteScript(script,
                "out=\"$1\"; shift\n"
                "for n in \"$@\"; do\n"
                "  if [ -e /proc/$$/fd/$n ]; then echo \"$n open\"; else echo \"$n closed\"; fi\n"
                "done > \"$out\"\n");
    const std::string plainNumber = std::to_string(plain);
    const bool started = RunCommand(Line(script, {"fds.txt", "0", "1", "2", plainNumber, "100"}),
                                    RunMode::WaitForEnd, Console::Hidden);
    close(plain);
    close(100);
    EXPECT_TRUE(started);
    EXPECT_EQ(ReadFile(work / "fds.txt"),
              "0 open\n1 open\n2 open\n" + plainNumber + " closed\n100 closed\n");
}

TEST_F(RunCommandTest, WithoutWaitTheProgramRunsOnAndLeavesNoZombie) {
    alarm(120);  // a wait that should not happen would otherwise hang here
    const fs::path go = root / "go";
    const fs::path done = root / "done";
    MakeFifo(go);
    MakeFifo(done);
    const fs::path script = scripts / "waits for go";
    // The script blocks on the first pipe until the test writes to it, and the second pipe brings
    // its answer back.
    WriteScript(script, "read line < \"$1\"\necho \"$line\" > \"$2\"\n");

    ASSERT_TRUE(
        RunCommand(Line(script, {go.string(), done.string()}), RunMode::Detached, Console::Hidden));
    // The program cannot have ended yet: it still waits for "go". Its parent
    // process is gone, so nothing of it is left for us to wait for.
    int status = 0;
    // With WNOHANG a child still running would give 0 and a zombie its process id. Only -1 with
    // ECHILD means that this process has no child at all.
    EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    WriteFile(go, "go\n");
    EXPECT_EQ(ReadFifo(done), "go\n");
    // Cancelled here, or it would go off in the middle of a later test.
    alarm(0);
}

TEST_F(RunCommandTest, TheDesktopOpensAFileByItsPathWhateverItsName) {
    alarm(120);
    const fs::path record = root / "record";
    MakeFifo(record);
    WriteScript(bin / "xdg-open", "printf '%s|' \"$#\" \"$@\" > \"$VELMORA_TEST_RECORD\"\n");
    ScopedEnv recordPath("VELMORA_TEST_RECORD", record.string());

    for (const fs::path& file : {work / "air_class.cfg", work / R"(odd "name" with\ back\slash\)",
                                 fs::path("/abs/folder with blank/aircraft.cfg")}) {
        const std::unique_ptr<WatchedProgram> opener = OpenWithDesktop(file);
        ASSERT_NE(opener, nullptr) << file;
        EXPECT_EQ(opener->editedFile(), file.string());
        EXPECT_EQ(ReadFifo(record), "1|" + file.string() + "|") << file;
    }
    alarm(0);
    EXPECT_TRUE(presenter.messages.empty());
}

// The opener of a desktop returns at once; only its exit code tells that it
// found no application.
TEST_F(RunCommandTest, AWatchedOpenerTellsHowItEnded) {
    for (const int code : {3, 0}) {
        WriteScript(bin / "xdg-open", "exit " + std::to_string(code) + "\n");
        std::unique_ptr<WatchedProgram> opener = OpenWithDesktop(work / "report.txt");
        ASSERT_NE(opener, nullptr) << code;
        int exitCode = -1;
        while (!opener->Ended(exitCode)) {
            usleep(10000);
        }
        EXPECT_EQ(exitCode, code);
        // Asked again, it says the same.
        EXPECT_TRUE(opener->Ended(exitCode));
        EXPECT_EQ(exitCode, code);
    }
    EXPECT_TRUE(presenter.messages.empty());
}

TEST_F(RunCommandTest, WithoutADesktopOpenerOpeningIsAStartFailure) {
    ScopedEnv onlyBin("PATH", bin.string());
    EXPECT_EQ(OpenWithDesktop(work / "air_class.cfg"), nullptr);
    ASSERT_EQ(presenter.messages.size(), 1u);
    EXPECT_EQ(presenter.messages[0].text,
              "CreateProcess (xdg-open " + (work / "air_class.cfg").string() + ") failed: 0x2");
}

// Records what a shown console would show, in order.
class RecordingConsole : public ConsoleOutput {
  public:
    // Installs itself and remembers the console it replaces. The destructor puts that one back, as
    // a pointer to this object must not stay installed after its end.
    RecordingConsole() : previous_(InstallConsoleOutput(this)) {}
    ~RecordingConsole() override { InstallConsoleOutput(previous_); }

    void Begin(const std::string& commandLine) override {
        events.push_back("begin " + commandLine);
    }
    void Write(std::string_view bytes) override {
        // Joins consecutive pieces into one event, because how the output is cut into pieces
        // depends on timing. Begin and End events separate one run's output from the next.
        if (events.empty() || !events.back().starts_with("output ")) {
            events.push_back("output ");
        }
        events.back() += bytes;
    }
    // Called while a run waits for its program, which lets a test act in the middle of a blocking
    // RunCommand.
    void Waiting() override {
        if (whileWaiting) {
            whileWaiting(*this);
        }
    }
    void End(int exitCode) override { events.push_back("end " + std::to_string(exitCode)); }

    std::vector<std::string> events;
    std::function<void(RecordingConsole&)> whileWaiting;

  private:
    ConsoleOutput* previous_;
};

// The run waits for the tool itself, whatever terminal the desktop offers,
// and the tool's output reaches the installed console as it is written.
TEST_F(RunCommandTest, ShownConsoleSendsTheOutputToTheInstalledConsoleWhileTheRunWaits) {
    alarm(120);
    WriteScript(bin / "x-terminal-emulator", "echo terminal > terminal.txt\n");
    ScopedEnv display("DISPLAY", ":99");
    const fs::path go = root / "go";
    MakeFifo(go);
    // Waits for the test, which writes to `go` only once the output so far
    // has arrived: a run that held the output back until the end would never
    // get there.
    WriteScript(bin / "velmora-test-tool",
                "echo \"to output $*\"\n"
                "echo to error >&2\n"
                "read line < \"$1\"\n"
                "if read anything; then echo input; fi\n"
                "echo \"after $line\"\n"
                "exit 3\n");
    RecordingConsole console;
    const std::string line = "velmora-test-tool " + QuoteArgument(go.string()) + " /np";
    bool released = false;
    console.whileWaiting = [&](RecordingConsole& shown) {
        // The first event is the begin line and the second the joined output. The flag prevents a
        // second write to the pipe, which could block for want of a reader.
        if (!released && shown.events.size() == 2 && shown.events[1].ends_with("to error\n")) {
            released = true;
            WriteFile(go, "go\n");
        }
    };
    int exitCode = -1;
    EXPECT_TRUE(RunCommand(line, RunMode::WaitForEnd, Console::Shown, exitCode));
    EXPECT_EQ(exitCode, 3);
    // Both output streams arrive in the order written, and "input" is absent because reading
    // standard input failed at once.
    EXPECT_THAT(
        console.events,
        ElementsAre("begin " + line,
                    "output to output " + go.string() + " /np\nto error\nafter go\n", "end 3"));
    EXPECT_FALSE(fs::exists(work / "terminal.txt"));

    // A program the tool leaves behind may hold the output open for as long
    // as it likes; the run ends with the tool.
    WriteScript(bin / "velmora-test-tool",
                "(read line < \"$1\"; echo \"late $line\") &\n"
                "echo started\n");
    // The released flag is still true, so the hook leaves the pipe alone and the background reader
    // stays blocked throughout this run.
    console.events.clear();
    EXPECT_TRUE(RunCommand(line, RunMode::WaitForEnd, Console::Shown, exitCode));
    EXPECT_EQ(exitCode, 0);
    EXPECT_THAT(console.events, ElementsAre("begin " + line, "output started\n", "end 0"));
    // Lets the program left behind read its line and end, instead of waiting on the pipe after the
    // test.
    WriteFile(go, "go\n");

    // Hidden tools, and tools not waited for, never reach it.
    WriteScript(bin / "velmora-test-tool", "echo ran > tool.txt\n");
    console.events.clear();
    EXPECT_TRUE(RunCommand("velmora-test-tool", RunMode::WaitForEnd, Console::Hidden));
    EXPECT_EQ(ReadFile(work / "tool.txt"), "ran\n");
    EXPECT_TRUE(console.events.empty());
    alarm(0);
}

// A tool that failed is explained by what it printed last; the user must not
// have to find its console, and with it hidden there is none.
TEST_F(RunCommandTest, TheLastLinesOfTheOutputAreKeptWhereTheUserHasNotSeenThem) {
    // Eight lines, blank ones, blanks around them, both line ends and a last
    // line without one, half on standard error.
    WriteScript(bin / "velmora-test-tool",
                "printf 'one\\ntwo\\r\\n\\n  three  \\r\\n'\n"
                "printf '\\tfour\\n\\n' >&2\n"
                "printf 'five\\rsix\\nseven\\n'\n"
                "printf 'eight' >&2\n"
                "exit 2\n");
    const std::string lastFive = "four\nfive\nsix\nseven\neight";
    const fs::path terminal = root / "terminal.txt";
    const struct {
        const char* what;
        Console console;
        bool installed;        // a console window of the program's own
        std::string kept;      // what the run keeps
        bool reachesTerminal;  // the program's terminal shows the output
    } cases[] = {
        {"hidden", Console::Hidden, false, lastFive, false},
        {"shown in a window", Console::Shown, true, lastFive, false},
        {"shown on the terminal", Console::Shown, false, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<RecordingConsole> window;
        if (c.installed) {
            window.emplace();
        }
        int exitCode = -1;
        std::string kept = "stale";
        {
            StandardOutputCapture capture(terminal);
            // Standard error on the terminal too, not in this test's log.
            const int error = fcntl(2, F_DUPFD_CLOEXEC, 3);
            dup2(1, 2);
            EXPECT_TRUE(
                RunCommand("velmora-test-tool", RunMode::WaitForEnd, c.console, exitCode, kept));
            dup2(error, 2);
            close(error);
        }
        EXPECT_EQ(exitCode, 2);
        EXPECT_EQ(kept, c.kept);
        EXPECT_EQ(ReadFile(terminal).find("seven") != std::string::npos, c.reachesTerminal);
        if (window) {
            ASSERT_EQ(window->events.size(), 3u);
            EXPECT_NE(window->events[1].find("  three  \r\n"), std::string::npos)
                << "the window shows the output as it came";
        }
    }

    // A long output keeps its end, and a line is cut to a readable length.
    WriteScript(bin / "velmora-test-tool",
                "i=0; while [ $i -lt 3000 ]; do echo \"line $i\"; i=$((i+1)); done\n"
                "head -c 500 /dev/zero | tr '\\0' x\n");
    std::string kept;
    int exitCode = -1;
    EXPECT_TRUE(
        RunCommand("velmora-test-tool", RunMode::WaitForEnd, Console::Hidden, exitCode, kept));
    EXPECT_EQ(kept, "line 2996\nline 2997\nline 2998\nline 2999\n" + std::string(200, 'x'));
}

}  // namespace

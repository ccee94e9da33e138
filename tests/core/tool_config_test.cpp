/*
 * Checks how a stage gets the program it runs. ReadToolConfig sorts the lines of tools.cfg into
 * named tools and problems, PrepareTool turns a tool number and that result into a command or an
 * error, and LoadToolConfigForStage reads the file from a working folder and reports to a message
 * sink. Tests of the last two build a ToolSetup first, because the prefix, Wine and the temporary
 * folder are chosen through environment variables that it sets. Errors are compared as whole
 * texts, since they tell the user what to do.
 */
#include "core/tool_config.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>

#include "simulator/carried_tools.h"
#include "simulator/run_command.h"
#include "tests/support/executables.h"
#include "tests/support/test_support.h"
#include "tests/support/wine_prefix.h"

namespace fs = std::filesystem;
using testing_support::LinkDrive;
using testing_support::RecordingSink;
using testing_support::ScopedEnv;
using testing_support::TempDir;
using testing_support::ToolCopiesBelow;
using testing_support::WriteFile;

namespace {

// Reads the text as if it were the content of tools.cfg. Lines that cannot be used do not fail
// here; they end up in config.problems, which a test has to look at itself.
ToolConfig ReadConfig(const std::string& text) {
    std::istringstream in(text);
    ToolConfig config;
    ReadToolConfig(in, config);
    return config;
}

// A 32-bit prefix with the simulator and a 32-bit original tool where a
// user keeps it, its z: reaching everything as wineboot makes it; Debian's
// Wine with 32-bit support first on PATH; a working folder, the sample's
// unless told otherwise; and a temporary folder that shows what was
// extracted; all in use for the life of the object.
class ToolSetup {
  public:
    ToolSetup()
        : prefixEnv_("WINEPREFIX", sim_.prefix().string()),
          tmpEnv_("TMPDIR", temp_.path().string()),
          wineEnv_("WINE", std::nullopt),
          pathEnv_("PATH", testing_support::PathWith(wine_.bin())),
          work_(sim_.work()) {
        // With z: leading to the root, every absolute host path can be given to Wine. Tests of
        // unreachable folders start by removing this link.
        testing_support::LinkDrive(sim_.prefix(), 'z', "/");
        // The blank in "AI Tools" makes the command depend on correct quoting.
        WriteFile(sim_.prefix() / "drive_c" / "AI Tools" / "TDecompiler.exe",
                  testing_support::WindowsProgramBytes(testing_support::kPeX86));
    }

    const testing_support::SimulatorPrefix& sim() const { return sim_; }
    // This works because TMPDIR names temp_: a tool copied to the temporary folder is found below
    // it.
    bool NothingExtracted() const { return testing_support::ToolCopiesBelow(temp_.path()).empty(); }
    const testing_support::WineLayout& wine() const { return wine_; }
    const WorkingFolder& work() const { return work_; }
    // Replaces the object that work() refers to, so a later call of PrepareTool with setup.work()
    // uses the new folder.
    void WorkIn(const fs::path& folder) { work_ = WorkingFolder(folder); }

  private:
    // Members are constructed in the order they are declared, so sim_, wine_ and temp_ must stay
    // above the variables and the working folder that take their paths. Destruction runs the other
    // way, so the variables go before the folders they name.
    testing_support::SimulatorPrefix sim_;
    testing_support::WineLayout wine_{true};
    TempDir temp_;
    ScopedEnv prefixEnv_;
    ScopedEnv tmpEnv_;
    // WINE is unset so that the wine program is looked for on PATH, whatever the environment of
    // the test run holds.
    ScopedEnv wineEnv_;
    ScopedEnv pathEnv_;
    WorkingFolder work_;
};

}  // namespace

TEST(ReadToolConfig, TakesEachToolsFirstLineAndNamesEveryOtherLine) {
    const ToolConfig config = ReadConfig(
        "; the original tools\r\n"
        "\r\n"
        "  TDecompiler = C:\\AI Tools\\TDecompiler.exe  \r\n"
        "tcompiler=\"/home/me/ttools/TCompiler.exe\"\n"
        "tcompilr=C:\\AI Tools\\TCompiler.exe\r\n"
        "scdis C:\\scdis.exe\r\n"
        "tdecompiler=C:\\Other\\TDecompiler.exe\r\n"
        "scdis=\r\n");

    ASSERT_EQ(config.tools.size(), 3u);
    const ToolLine& decompiler = config.tools.at(kToolTrafficDecompiler);
    EXPECT_EQ(decompiler.lineNumber, 3);
    // The line is kept without its outer blanks and line end but otherwise as written, because
    // error messages quote it to the user.
    EXPECT_EQ(decompiler.text, "TDecompiler = C:\\AI Tools\\TDecompiler.exe");
    EXPECT_EQ(decompiler.file, "C:\\AI Tools\\TDecompiler.exe");
    // The quotes around the value are not part of the file name.
    EXPECT_EQ(config.tools.at(kToolTrafficCompiler).file, "/home/me/ttools/TCompiler.exe");
    // An empty value is kept, so that the stage says the line names nothing.
    EXPECT_EQ(config.tools.at(kToolSceneryDisassembler).file, "");

    EXPECT_EQ(config.problems,
              (std::vector<std::string>{
                  "tools.cfg, line 5: the key \"tcompilr\" is unknown (the keys are scdis, "
                  "tcompiler and tdecompiler); the line is ignored.",
                  "tools.cfg, line 6 (scdis C:\\scdis.exe) is not of the form key=file; it is "
                  "ignored.",
                  "tools.cfg, line 7: tdecompiler is named again; line 3 counts.",
              }));
}

TEST(PrepareTool, RunsANamedToolThroughWineAndExtractsNothing) {
    ToolSetup setup;
    // This tool is named by a relative path, which is taken from the working folder and must
    // become an absolute one in the command.
    WriteFile(setup.sim().work() / "tools" / "TCompiler.exe",
              testing_support::WindowsProgramBytes(testing_support::kPeX86));
    // The cases keep a pointer into this string, so it must live as long as they do.
    const std::string wineWithBlank = setup.wine().wine().string();
    const struct {
        const char* line;
        int number;
        const char* wine;       // nullptr: WINE unset
        const char* overrides;  // nullptr: WINEDLLOVERRIDES unset
        // The expected words after splitting. In Wine's notation "=d" disables a program, here its
        // debugger winedbg.exe. Overrides the user already has are kept in front:
        // "mscoree,mshtml=" becomes "mscoree,mshtml=;winedbg.exe=d".
        std::vector<std::string> command;
    } cases[] = {
        {"tdecompiler=c:\\ai tools\\TDECOMPILER.EXE",
         kToolTrafficDecompiler,
         nullptr,
         nullptr,
         {"env", "WINEDLLOVERRIDES=winedbg.exe=d", "wine", "c:\\ai tools\\TDECOMPILER.EXE"}},
        {"tcompiler=tools/TCompiler.exe",
         kToolTrafficCompiler,
         wineWithBlank.c_str(),
         "mscoree,mshtml=",
         {"env", "WINEDLLOVERRIDES=mscoree,mshtml=;winedbg.exe=d", wineWithBlank,
          (setup.sim().work() / "tools" / "TCompiler.exe").string()}},
    };
    for (const auto& c : cases) {
        // Both variables are set anew in each round, so the WINE of one case does not reach the
        // next.
        ScopedEnv wine("WINE", c.wine ? std::optional<std::string>(c.wine) : std::nullopt);
        ScopedEnv overrides("WINEDLLOVERRIDES",
                            c.overrides ? std::optional<std::string>(c.overrides) : std::nullopt);
        const ToolConfig config = ReadConfig(c.line);
        PreparedTool tool;
        std::string error;
        ASSERT_TRUE(PrepareTool(c.number, config, setup.work(), tool, error)) << error;
        EXPECT_TRUE(tool.original());
        // The command is split before it is compared, so the test fixes the words a program
        // receives and not the way they are quoted. The Windows path stays as the user wrote it,
        // though its case differs from the file's on disk.
        EXPECT_EQ(SplitCommandLine(tool.command()), c.command) << c.line;
        EXPECT_TRUE(setup.NothingExtracted()) << c.line;
    }
    // The user's own tools are left where they are.
    EXPECT_TRUE(fs::exists(setup.sim().work() / "tools" / "TCompiler.exe"));
    // By now each PreparedTool of the loop has been destroyed, which is when a carried tool's copy
    // would be deleted.
    EXPECT_TRUE(fs::exists(setup.sim().prefix() / "drive_c" / "AI Tools" / "TDecompiler.exe"));
}

TEST(PrepareTool, ExtractsACarriedToolThatGoesWithThePreparedTool) {
    ToolSetup setup;
    // A line for another tool changes nothing for this one.
    const ToolConfig config = ReadConfig("tdecompiler=C:\\AI Tools\\TDecompiler.exe\r\n");
    // Declared outside the block so that the path can still be checked after the PreparedTool is
    // gone.
    std::string executable;
    {
        PreparedTool tool;
        std::string error;
        ASSERT_TRUE(PrepareTool(kToolTrafficCompiler, config, setup.work(), tool, error)) << error;
        EXPECT_FALSE(tool.original());
        const std::vector<std::string> command = SplitCommandLine(tool.command());
        // One word only: a carried tool is started directly, without env or wine in front of it.
        ASSERT_EQ(command.size(), 1u);
        executable = command[0];
        EXPECT_EQ(fs::path(executable).extension(), ".exe");
        EXPECT_TRUE(fs::exists(executable));
    }
    // The PreparedTool owns the extracted copy, so a stage must keep the object alive until the
    // tool has finished.
    EXPECT_FALSE(fs::exists(executable));
    EXPECT_TRUE(setup.NothingExtracted());
}

TEST(PrepareTool, RefusesALineThatNamesNoFileNamingTheLine) {
    ToolSetup setup;
    // A folder with the name of the tool gives the case where the name exists but is not a file.
    fs::create_directories(setup.sim().work() / "TCompiler.exe");
    const std::string prefix = setup.sim().prefix().string();
    const struct {
        const char* config;
        int number;
        std::string error;
    } cases[] = {
        {"; original\r\ntdecompiler=C:\\AI Tools\\TDecompilr.exe\r\n", kToolTrafficDecompiler,
         "tools.cfg, line 2 (tdecompiler=C:\\AI Tools\\TDecompilr.exe): there is no such file in "
         "the Wine prefix " +
             prefix + "."},
        {"scdis=D:\\scdis.exe", kToolSceneryDisassembler,
         "tools.cfg, line 1 (scdis=D:\\scdis.exe): there is no such file in the Wine prefix " +
             prefix + "."},
        {"scdis=/nowhere/scdis.exe", kToolSceneryDisassembler,
         "tools.cfg, line 1 (scdis=/nowhere/scdis.exe): there is no such file."},
        {"tcompiler=TCompiler.exe", kToolTrafficCompiler,
         "tools.cfg, line 1 (tcompiler=TCompiler.exe): it names something that is not a file."},
        {"tcompiler= \"\"", kToolTrafficCompiler,
         "tools.cfg, line 1 (tcompiler= \"\"): it names no file for tcompiler."},
    };
    for (const auto& c : cases) {
        PreparedTool tool;
        std::string error;
        EXPECT_FALSE(PrepareTool(c.number, ReadConfig(c.config), setup.work(), tool, error))
            << c.config;
        EXPECT_EQ(error, c.error);
        // A refused tool leaves no command behind that a caller could run by mistake.
        EXPECT_EQ(tool.command(), "");
        EXPECT_TRUE(setup.NothingExtracted()) << c.config;
    }
}

// What Wine would do with each of these is not to run the tool in the
// working folder; each is told, with what to do, before anything is changed.
TEST(PrepareTool, RefusesWhatWineCannotRunInTheWorkingFolderAndSaysWhatToDo) {
    using testing_support::LinkDrive;
    using testing_support::WindowsProgramBytes;
    // Writes the bytes as the scdis.exe that each case's line names, and returns its host path,
    // which some of the errors quote.
    const auto tool = [](const ToolSetup& setup, const std::string& bytes) {
        WriteFile(setup.sim().prefix() / "drive_c" / "AI Tools" / "scdis.exe", bytes);
        return (setup.sim().prefix() / "drive_c" / "AI Tools" / "scdis.exe").string();
    };
    const auto x86 = WindowsProgramBytes(testing_support::kPeX86);
    const auto x64 = WindowsProgramBytes(testing_support::kPeX64);
    const std::string line = "tools.cfg, line 1 (scdis=C:\\AI Tools\\scdis.exe): ";
    // Each case arranges its installation and gives the expected error, or
    // an empty text where the tool is fine to run.
    const struct {
        const char* what;
        // The error is built while the case is arranged, as the paths in it differ from one
        // ToolSetup to the next.
        std::function<std::string(ToolSetup&)> arrange;
    } cases[] = {
        {"a text file",
         [&](ToolSetup& s) {
             // The call of tool inside the expression also writes the file, so building the
             // expected text is what arranges this case.
             return line + "the file " + tool(s, "scdis.exe \"%1\" temp.sca\r\n") +
                    " is not a Windows program; name the tool's .exe file itself.";
         }},
        {"a DLL",
         [&](ToolSetup& s) {
             return line + "the file " +
                    tool(s, WindowsProgramBytes(testing_support::kPeX86, testing_support::kPeDll)) +
                    " is not a Windows program; name the tool's .exe file itself.";
         }},
        {"an ARM64 program",
         [&](ToolSetup& s) {
             return line + "the file " + tool(s, WindowsProgramBytes(testing_support::kPeArm64)) +
                    " is a Windows program for another processor than x86, which Wine does not "
                    "run here; name the tool's 32-bit x86 build.";
         }},
        {"a 64-bit program in the 32-bit prefix",
         [&](ToolSetup& s) {
             tool(s, x64);
             return line + "it is a 64-bit Windows program, and the Wine prefix " +
                    s.sim().prefix().string() +
                    " is a 32-bit one (#arch=win32 in its system.reg), which runs only 32-bit "
                    "programs; name a 32-bit build of the tool (the original tools are 32-bit "
                    "programs).";
         }},
        {"a 64-bit program in a 64-bit prefix",
         [&](ToolSetup& s) {
             tool(s, x64);
             // The same program as in the case before is accepted once the prefix is a 64-bit one,
             // which shows that the refusal there came from the prefix.
             testing_support::SetPrefixArch(s.sim().prefix(), "win64");
             return std::string();
         }},
        {"a 32-bit program, and Wine without 32-bit support",
         [&](ToolSetup& s) {
             tool(s, x86);
             // Only the loader for 32-bit programs is removed. The wine program itself stays, so
             // the error can name it and ask for the missing support.
             fs::remove(s.wine().loaders() / "wine");
             return line + "it is a 32-bit Windows program, and this Wine (" +
                    s.wine().wine().string() +
                    ") runs only 64-bit programs; install 32-bit Wine (Debian: dpkg "
                    "--add-architecture i386, apt-get update, apt-get install wine32:i386).";
         }},
        {"no wine on PATH",
         [&](ToolSetup& s) {
             tool(s, x86);
             fs::remove(s.wine().wine());
             // PATH is narrowed to the emptied folder, or a Wine installed on the machine running
             // the test could be found instead.
             setenv("PATH", s.wine().bin().c_str(), 1);
             return line +
                    "the tool runs through Wine, and there is no wine program on PATH; install "
                    "Wine (Debian: apt-get install wine), or name the wine program in the WINE "
                    "environment variable.";
         }},
        {"WINE naming nothing that runs",
         [&](ToolSetup& s) {
             tool(s, x86);
             // A WINE that cannot be run is an error of its own; the wine program still on PATH is
             // not used in its place.
             setenv("WINE", "/opt/wine/bin/wine", 1);
             return line +
                    "the tool runs through Wine, and the WINE environment variable names "
                    "\"/opt/wine/bin/wine\", which is not a program that can be run; set WINE to "
                    "the wine program, or unset it to use wine from PATH.";
         }},
        {"a working folder no drive reaches, as in a prefix without z:",
         [&](ToolSetup& s) {
             tool(s, x86);
             // The tool itself is still found by its C: path, so the working folder is the only
             // thing left to refuse.
             fs::remove(s.sim().prefix() / "dosdevices" / "z:");
             const std::string work = s.sim().work().string();
             return line + "Wine would start the tool elsewhere than in the working folder " +
                    work + ", which no drive of the Wine prefix " + s.sim().prefix().string() +
                    " reaches; add a drive for " + work +
                    " (or a folder above it) in winecfg, or link one: ln -s " + work + " " +
                    (s.sim().prefix() / "dosdevices" / "z:").string() + ".";
         }},
        {"a working folder reached by a drive of its own",
         [&](ToolSetup& s) {
             tool(s, x86);
             fs::remove(s.sim().prefix() / "dosdevices" / "z:");
             // The drive leads straight to the working folder and not to the root, which is enough
             // for Wine to start the tool there.
             LinkDrive(s.sim().prefix(), 'w', s.sim().work());
             return std::string();
         }},
        {"a working folder whose name no Windows path can hold",
         [&](ToolSetup& s) {
             tool(s, x86);
             // A question mark is allowed in a Linux file name but not in a Windows path. The z:
             // drive is still there, so the name alone causes the refusal.
             const fs::path odd = s.sim().work() / "what?";
             fs::create_directory(odd);
             s.WorkIn(odd);
             return line + "Wine would start the tool elsewhere than in the working folder " +
                    odd.string() +
                    ", as its path holds one of the characters \" * ? < > | \\ or a control "
                    "character, or a name that ends in a blank or a dot, which no Windows path "
                    "can hold; work in a folder without these.";
         }},
    };
    for (const auto& c : cases) {
        // A fresh installation for each case, as the cases remove drives, loaders and programs
        // that the next one needs.
        ToolSetup setup;
        // This must come before PrepareTool: it changes files and variables, and one case also
        // replaces the working folder that setup.work() returns.
        const std::string expected = c.arrange(setup);
        PreparedTool prepared;
        std::string error;
        // Success is expected exactly where the error text is empty, and a command must be there
        // in just those cases.
        EXPECT_EQ(
            PrepareTool(kToolSceneryDisassembler, ReadConfig("scdis=C:\\AI Tools\\scdis.exe\r\n"),
                        setup.work(), prepared, error),
            expected.empty())
            << c.what;
        EXPECT_EQ(error, expected) << c.what;
        EXPECT_EQ(prepared.command().empty(), !expected.empty()) << c.what;
        EXPECT_TRUE(setup.NothingExtracted()) << c.what;
    }
}

// A tool named by a host path is started by that path, which Wine must
// turn into one of a drive as well.
TEST(PrepareTool, RefusesAToolByAHostPathThatNoDriveReaches) {
    ToolSetup setup;
    // With w: in place the working folder stays reachable after z: is gone, so the refusal below
    // can only be about the tool's own path.
    LinkDrive(setup.sim().prefix(), 'w', setup.sim().work());
    fs::remove(setup.sim().prefix() / "dosdevices" / "z:");
    TempDir elsewhere;
    WriteFile(elsewhere / "scdis.exe",
              testing_support::WindowsProgramBytes(testing_support::kPeX86));
    // A second copy inside the working folder, which w: reaches, for the call at the end that must
    // succeed.
    WriteFile(setup.sim().work() / "tools" / "scdis.exe",
              testing_support::WindowsProgramBytes(testing_support::kPeX86));
    PreparedTool prepared;
    std::string error;

    const std::string line = "scdis=" + (elsewhere / "scdis.exe").string();
    EXPECT_FALSE(
        PrepareTool(kToolSceneryDisassembler, ReadConfig(line), setup.work(), prepared, error));
    const std::string prefix = setup.sim().prefix().string();
    // The folder to link is the one holding the tool, not the tool itself, and the link is offered
    // under the name z:, which is free here.
    EXPECT_EQ(error, "tools.cfg, line 1 (" + line + "): no drive of the Wine prefix " + prefix +
                         " reaches " + elsewhere.path().string() +
                         ", so Wine may not start the tool; put it in the prefix (below " + prefix +
                         "/drive_c, named C:\\...), or add a drive for " +
                         elsewhere.path().string() +
                         " (or a folder above it) in winecfg, or link one: ln -s " +
                         elsewhere.path().string() + " " + prefix + "/dosdevices/z:.");

    // The same PreparedTool and error text are used again after a refusal, so a failed call must
    // not keep a later one from succeeding.
    EXPECT_TRUE(PrepareTool(kToolSceneryDisassembler, ReadConfig("scdis=tools/scdis.exe"),
                            setup.work(), prepared, error))
        << error;
}

// The link the refusal suggests is a command to paste into a terminal: with
// a quote, a dollar and a blank in the folder's name it must still link that
// folder, after which the tool is accepted.
TEST(PrepareTool, TheSuggestedLinkWorksInAShell) {
    ToolSetup setup;
    LinkDrive(setup.sim().prefix(), 'w', setup.sim().work());
    fs::remove(setup.sim().prefix() / "dosdevices" / "z:");
    TempDir elsewhere;
    // Left unquoted in a shell, the blank would split this name, $HOME would be replaced and the
    // single quote would start a string.
    const fs::path folder = elsewhere / "Bob's $HOME tools";
    WriteFile(folder / "scdis.exe", testing_support::WindowsProgramBytes(testing_support::kPeX86));
    const std::string line = "scdis=" + (folder / "scdis.exe").string();
    PreparedTool prepared;
    std::string error;

    // The test has to stop if the tool is accepted, as the rest takes the command out of the error
    // text.
    ASSERT_FALSE(
        PrepareTool(kToolSceneryDisassembler, ReadConfig(line), setup.work(), prepared, error));
    const size_t start = error.find("ln -s ");
    ASSERT_NE(start, std::string::npos) << error;
    ASSERT_TRUE(error.ends_with("."));
    // Takes the text from "ln -s " up to the full stop that ends the sentence, without it, or the
    // link would be named "z:.". With an error of 100 characters and start at 60 that is 39
    // characters, positions 60 to 98.
    const std::string command = error.substr(start, error.size() - 1 - start);
    // system() hands its command line to /bin/sh.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    // The comparison follows the link and asks whether both paths are the same folder, so it does
    // not depend on how the command spelled the target.
    EXPECT_TRUE(fs::equivalent(setup.sim().prefix() / "dosdevices" / "z:", folder)) << command;
    // The line in tools.cfg is unchanged; the new link alone makes the tool acceptable.
    EXPECT_TRUE(
        PrepareTool(kToolSceneryDisassembler, ReadConfig(line), setup.work(), prepared, error))
        << error;
}

TEST(LoadToolConfigForStage, WarnsOnceAboutEveryStrayLineAndStopsOnlyForItsOwnTool) {
    ToolSetup setup;
    WriteFile(setup.sim().work() / "tools.cfg",
              "tdecompiler=C:\\AI Tools\\TDecompiler.exe\r\n"
              "tcompiler=C:\\AI Tools\\TCompiler.exe\r\n"
              "decompiler=x\r\n"
              "compiler\r\n");
    const std::string strayLines =
        "tools.cfg, line 3: the key \"decompiler\" is unknown (the keys are scdis, tcompiler and "
        "tdecompiler); the line is ignored.\n"
        "tools.cfg, line 4 (compiler) is not of the form key=file; it is ignored.";

    RecordingSink decompiling;
    ToolConfig config;
    EXPECT_TRUE(LoadToolConfigForStage(kToolTrafficDecompiler, setup.work(), decompiling, config));
    // Both stray lines share one message, separated by a line break, so the user has one warning
    // to answer however many there are.
    ASSERT_EQ(decompiling.messages.size(), 1u);
    EXPECT_EQ(decompiling.messages[0].text, strayLines);
    EXPECT_EQ(decompiling.messages[0].icon, MessageIcon::Warning);
    EXPECT_EQ(config.tools.size(), 2u);

    RecordingSink compiling;
    EXPECT_FALSE(LoadToolConfigForStage(kToolTrafficCompiler, setup.work(), compiling, config));
    // A stage with its own sink is told about the stray lines again, so the error about the
    // compiler is the second message.
    ASSERT_EQ(compiling.messages.size(), 2u);
    EXPECT_EQ(compiling.messages[1].text,
              "tools.cfg, line 2 (tcompiler=C:\\AI Tools\\TCompiler.exe): there is no such file "
              "in the Wine prefix " +
                  setup.sim().prefix().string() + ".");
    EXPECT_EQ(compiling.messages[1].caption, "Velmora");
    EXPECT_EQ(compiling.messages[1].icon, MessageIcon::Error);
    EXPECT_TRUE(setup.NothingExtracted());
}

TEST(LoadToolConfigForStage, WithoutToolsCfgEveryToolIsCarriedAndNothingIsSaid) {
    ToolSetup setup;
    RecordingSink window;
    ToolConfig config;
    EXPECT_TRUE(LoadToolConfigForStage(kToolSceneryDisassembler, setup.work(), window, config));
    // A missing file gives an empty configuration and counts as success, which leaves PrepareTool
    // to use the carried tools.
    EXPECT_TRUE(config.tools.empty());
    EXPECT_TRUE(window.messages.empty());

    // A tools.cfg that is there but cannot be read is not taken for none.
    fs::create_directory(setup.sim().work() / "tools.cfg");
    // A folder called tools.cfg exists but has no lines to read. Going on would run a carried tool
    // where the user may have named another, so the stage is stopped.
    EXPECT_FALSE(LoadToolConfigForStage(kToolSceneryDisassembler, setup.work(), window, config));
    // The first call left the sink empty, so this one message belongs to the second call.
    ASSERT_EQ(window.messages.size(), 1u);
    EXPECT_EQ(window.messages[0].text, "tools.cfg cannot be read.");
}

#include "core/tool_config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "simulator/carried_tools.h"
#include "simulator/run_command.h"
#include "tests/support/test_support.h"
#include "tests/support/wine_prefix.h"

namespace fs = std::filesystem;
using testing_support::RecordingSink;
using testing_support::ScopedCurrentDir;
using testing_support::ScopedEnv;
using testing_support::TempDir;
using testing_support::ToolCopiesBelow;
using testing_support::WriteFile;

namespace {

ToolConfig ReadConfig(const std::string& text) {
    std::istringstream in(text);
    ToolConfig config;
    ReadToolConfig(in, config);
    return config;
}

// A prefix with the simulator and the original tools where a user keeps
// them, a working folder, and a temporary folder that shows what was
// extracted; all three in use for the life of the object.
class ToolSetup {
  public:
    ToolSetup()
        : prefixEnv_("WINEPREFIX", sim_.prefix().string()),
          tmpEnv_("TMPDIR", temp_.path().string()),
          wineEnv_("WINE", std::nullopt),
          inWork_(sim_.work()) {
        WriteFile(sim_.prefix() / "drive_c" / "AI Tools" / "TDecompiler.exe", "MZ");
    }

    const testing_support::SimulatorPrefix& sim() const { return sim_; }
    bool NothingExtracted() const { return testing_support::ToolCopiesBelow(temp_.path()).empty(); }

  private:
    testing_support::SimulatorPrefix sim_;
    TempDir temp_;
    ScopedEnv prefixEnv_;
    ScopedEnv tmpEnv_;
    ScopedEnv wineEnv_;
    ScopedCurrentDir inWork_;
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
    EXPECT_EQ(decompiler.text, "TDecompiler = C:\\AI Tools\\TDecompiler.exe");
    EXPECT_EQ(decompiler.file, "C:\\AI Tools\\TDecompiler.exe");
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
    WriteFile(setup.sim().work() / "tools" / "TCompiler.exe", "MZ");
    const struct {
        const char* line;
        int number;
        const char* wine;       // nullptr: WINE unset
        const char* overrides;  // nullptr: WINEDLLOVERRIDES unset
        std::vector<std::string> command;
    } cases[] = {
        {"tdecompiler=c:\\ai tools\\TDECOMPILER.EXE",
         kToolTrafficDecompiler,
         nullptr,
         nullptr,
         {"env", "WINEDLLOVERRIDES=winedbg.exe=d", "wine", "c:\\ai tools\\TDECOMPILER.EXE"}},
        {"tcompiler=tools/TCompiler.exe",
         kToolTrafficCompiler,
         "/opt/wine stable/bin/wine",
         "mscoree,mshtml=",
         {"env", "WINEDLLOVERRIDES=mscoree,mshtml=;winedbg.exe=d", "/opt/wine stable/bin/wine",
          (setup.sim().work() / "tools" / "TCompiler.exe").string()}},
    };
    for (const auto& c : cases) {
        ScopedEnv wine("WINE", c.wine ? std::optional<std::string>(c.wine) : std::nullopt);
        ScopedEnv overrides("WINEDLLOVERRIDES",
                            c.overrides ? std::optional<std::string>(c.overrides) : std::nullopt);
        const ToolConfig config = ReadConfig(c.line);
        PreparedTool tool;
        std::string error;
        ASSERT_TRUE(PrepareTool(c.number, config, tool, error)) << error;
        EXPECT_TRUE(tool.original());
        EXPECT_EQ(SplitCommandLine(tool.command()), c.command) << c.line;
        EXPECT_TRUE(setup.NothingExtracted()) << c.line;
    }
    // The user's own tools are left where they are.
    EXPECT_TRUE(fs::exists(setup.sim().work() / "tools" / "TCompiler.exe"));
    EXPECT_TRUE(fs::exists(setup.sim().prefix() / "drive_c" / "AI Tools" / "TDecompiler.exe"));
}

TEST(PrepareTool, ExtractsACarriedToolThatGoesWithThePreparedTool) {
    ToolSetup setup;
    // A line for another tool changes nothing for this one.
    const ToolConfig config = ReadConfig("tdecompiler=C:\\AI Tools\\TDecompiler.exe\r\n");
    std::string executable;
    {
        PreparedTool tool;
        std::string error;
        ASSERT_TRUE(PrepareTool(kToolTrafficCompiler, config, tool, error)) << error;
        EXPECT_FALSE(tool.original());
        const std::vector<std::string> command = SplitCommandLine(tool.command());
        ASSERT_EQ(command.size(), 1u);
        executable = command[0];
        EXPECT_EQ(fs::path(executable).extension(), ".exe");
        EXPECT_TRUE(fs::exists(executable));
    }
    EXPECT_FALSE(fs::exists(executable));
    EXPECT_TRUE(setup.NothingExtracted());
}

TEST(PrepareTool, RefusesALineThatNamesNoFileNamingTheLine) {
    ToolSetup setup;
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
        EXPECT_FALSE(PrepareTool(c.number, ReadConfig(c.config), tool, error)) << c.config;
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(tool.command(), "");
        EXPECT_TRUE(setup.NothingExtracted()) << c.config;
    }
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
    EXPECT_TRUE(LoadToolConfigForStage(kToolTrafficDecompiler, decompiling, config));
    ASSERT_EQ(decompiling.messages.size(), 1u);
    EXPECT_EQ(decompiling.messages[0].text, strayLines);
    EXPECT_EQ(decompiling.messages[0].icon, MessageIcon::Warning);
    EXPECT_EQ(config.tools.size(), 2u);

    RecordingSink compiling;
    EXPECT_FALSE(LoadToolConfigForStage(kToolTrafficCompiler, compiling, config));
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
    EXPECT_TRUE(LoadToolConfigForStage(kToolSceneryDisassembler, window, config));
    EXPECT_TRUE(config.tools.empty());
    EXPECT_TRUE(window.messages.empty());

    // A tools.cfg that is there but cannot be read is not taken for none.
    fs::create_directory(setup.sim().work() / "tools.cfg");
    EXPECT_FALSE(LoadToolConfigForStage(kToolSceneryDisassembler, window, config));
    ASSERT_EQ(window.messages.size(), 1u);
    EXPECT_EQ(window.messages[0].text, "tools.cfg cannot be read.");
}

#pragma once

#include <istream>
#include <map>
#include <string>
#include <vector>

#include "core/window_sink.h"
#include "simulator/working_folder.h"

// tools.cfg, which the user may put in the working folder: the original
// Windows tools that read a real installation's own files, run through Wine
// in place of the tools the program carries.
//
//   ; the original traffic tools, installed in the prefix
//   tcompiler=C:\AI Tools\TCompiler.exe
//   tdecompiler=C:\AI Tools\TDecompiler.exe
//   ; a host path works too
//   scdis=/home/me/fs-tools/scdis.exe
//
// One tool a line, `key=value`. The key is matched without regard to letter
// case; blanks around key and value are dropped, and so is one pair of double
// quotes around the value (a copied path often has them). The value is a
// Windows path of the prefix, with its drive letter, or a host path. Blank
// lines and lines beginning with ';' are comments.

// One tool's line.
struct ToolLine {
    int lineNumber = 0;
    std::string text;  // the line as written, for messages
    std::string file;  // the value: the tool's executable
};

struct ToolConfig {
    // By tool number (simulator/carried_tools.h); the first line of a key counts.
    std::map<int, ToolLine> tools;
    // One sentence per line that does not name a tool: unknown keys, lines
    // without "=", a key named again.
    std::vector<std::string> problems;
};

void ReadToolConfig(std::istream& in, ToolConfig& config);

// tools.cfg of the working folder; without the file every tool is carried.
// False with a reason when it is there but cannot be read.
bool LoadToolConfig(const WorkingFolder& folder, ToolConfig& config, std::string& error);

// The tool a stage runs, ready: the start of its command line, to which the
// stage adds the arguments. A carried tool has been written to a temporary
// executable, which goes with this object; an original tool is run as it is.
class PreparedTool {
  public:
    PreparedTool() = default;
    ~PreparedTool();
    PreparedTool(const PreparedTool&) = delete;
    PreparedTool& operator=(const PreparedTool&) = delete;

    // The quoted temporary executable, or the original tool run by the wine
    // program through `env`, which turns Wine's debugger off for it (see
    // tool_config.cpp), each part quoted. Empty when the extraction failed (the user has been
    // told), so that the command line fails to start, as the stages expect.
    const std::string& command() const { return command_; }
    bool original() const { return original_; }

    // Whether `exitCode`, the status a run of command() ended with, says
    // that the tool never ran: for an original tool, that Wine's loader could
    // not start it (53: the program or a DLL it imports is missing or cannot
    // be loaded; 66: such a DLL failed to initialize; see IsWineLoaderFailure
    // in simulator/wine_installation.h), or that `env` could not start the
    // wine program (126: not executable, 127: not found). Never for a
    // carried tool, whose statuses are its own. A tool's own exit code with
    // these values reads the same; both are failures. Wine's other ways of
    // not starting a program end with 1 or even 0 and cannot be told from
    // the tool's own statuses; PrepareTool refuses what leads to them.
    //
    //   int exitCode = 0;
    //   if (RunCommand(tool.command() + " /np", RunMode::WaitForEnd, console,
    //                  exitCode) &&
    //       tool.StartFailed(exitCode)) {
    //       // Nothing of the tool ran: tell StartFailureText(exitCode).
    //   }
    bool StartFailed(int exitCode) const;

    // What StartFailed found, for a message: "Wine could not start
    // C:\AI Tools\scdis.exe: <reason> (status 53)."; empty when it found
    // nothing.
    std::string StartFailureText(int exitCode) const;

    // After a carried tool failed to be written out or to start: why the
    // temporary folder is to blame (TemporaryFolderTrouble), as sentences to
    // add to the stage's message; empty for an original tool.
    std::string TemporaryFolderTrouble() const;

  private:
    friend bool PrepareTool(int number, const ToolConfig& config, const WorkingFolder& folder,
                            PreparedTool& out, std::string& error);
    void Release();

    std::string command_;
    std::string extracted_;
    std::string file_;  // an original tool's file, as tools.cfg names it
    bool original_ = false;
};

// What a stage adds to its message about tool `number` that failed with
// `exitCode`: " The traffic compiler ended with status 2; its last lines:"
// and the lines RunCommand kept, one a line. Empty when it kept none.
std::string LastOutputText(int number, int exitCode, const std::string& lastOutput);

// Prepares tool `number`, to be started in `folder`: the executable tools.cfg
// names, through Wine (the program WINE names, else `wine` from PATH, with
// the environment and so the WINEPREFIX of this program), or else the
// carried tool, extracted. A host path that is not absolute is taken from
// `folder`, where the tool runs. False with a message naming the line, and
// what to do, when the line names no file or a file that is not there, or
// when Wine cannot be expected to run it in `folder`: the file is not a
// Windows program, there is no wine program, a 64-bit program meets a 32-bit
// prefix, a 32-bit program a Wine without 32-bit support, or no drive of the
// prefix reaches `folder` (or the tool, named by a host path). Nothing is
// extracted then.
bool PrepareTool(int number, const ToolConfig& config, const WorkingFolder& folder,
                 PreparedTool& out, std::string& error);

// What a stage that runs tool `number` in `folder` does before anything else:
// reads the folder's tools.cfg, tells its problems in one warning box, and
// checks the tool's line, or for a carried tool that the temporary folder is
// not controlled by other users. False after an error box of `window`; the
// stage then does not run.
bool LoadToolConfigForStage(int number, const WorkingFolder& folder, WindowSink& window,
                            ToolConfig& config);

// The same checks without the warning box, for a run that must know before
// it starts what the stage would refuse.
bool CheckToolForStage(int number, const WorkingFolder& folder, WindowSink& window);

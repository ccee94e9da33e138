#include "generation/save_and_compile.h"

#include "core/tool_config.h"
#include "simulator/carried_tools.h"
#include "simulator/run_command.h"
#include "traffic/traffic_files.h"

void SaveTrafficFiles(const GenerationResults& results, GenWindowSink& window) {
    BusyCursor busy(window);
    WriteTrafficFiles(results.newAircraft, results.newPlanLines, window);
    window.EnableSavedFileButtons();
}

bool CompileTraffic(bool showConsole, GenWindowSink& window) {
    ToolConfig tools;
    if (!LoadToolConfigForStage(kToolTrafficCompiler, window, tools)) {
        return false;
    }
    BusyCursor busy(window);
    int exitCode = 0;
    bool started = false;
    {
        PreparedTool compiler;
        std::string error;
        if (!PrepareTool(kToolTrafficCompiler, tools, compiler, error)) {
            window.ShowMessage(error, kProductName, MessageIcon::Error);
            return false;
        }
        // A failed extraction leaves " /np", whose start fails with the
        // runner's message, as the user expects after the extraction's own.
        started = RunCommand(compiler.command() + " /np", true, showConsole, exitCode);
    }
    if (!started) {
        return false;
    }
    if (exitCode != 0) {
        window.ShowMessage(kCompilationFailed, kProductName, MessageIcon::Error);
        return false;
    }
    window.ShowMessage(kCompilationFinished, kProductName, MessageIcon::Information);
    return true;
}

namespace {

// The save buttons stay enabled once a run has enabled them, also after a
// later run that stopped without results; saving those would empty the
// traffic text files, and a compile would then empty the simulator's traffic.
bool HasPlansToSave(const GenerationResults& results, GenWindowSink& window) {
    if (!results.newPlanLines.empty()) {
        return true;
    }
    window.ShowMessage(kNothingToSave, kProductName, MessageIcon::Warning);
    return false;
}

}  // namespace

void SaveOnly(const GenerationResults& results, GenWindowSink& window) {
    if (!HasPlansToSave(results, window)) {
        return;
    }
    SaveTrafficFiles(results, window);
    window.ShowMessage(kSavedOnlyMessage, kProductName, MessageIcon::Information);
}

void SaveAndCompile(const GenerationResults& results, GenWindowSink& window) {
    if (!HasPlansToSave(results, window)) {
        return;
    }
    SaveTrafficFiles(results, window);
    if (window.AskOkCancel(kSavedCompileQuestion, kProductName)) {
        CompileTraffic(!window.HideCompilerTicked(), window);
    }
}

void CompileOnly(GenWindowSink& window) {
    CompileTraffic(false, window);
}

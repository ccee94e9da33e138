#include "generation/save_and_compile.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "core/tool_config.h"
#include "simulator/carried_tools.h"
#include "simulator/file_io.h"
#include "simulator/host_path.h"
#include "simulator/interrupts.h"
#include "simulator/run_command.h"
#include "simulator/simulator_files_lock.h"
#include "simulator/simulator_root.h"
#include "traffic/traffic_backup.h"
#include "traffic/traffic_files.h"
#include "traffic/traffic_restore.h"

StageOutcome SaveTrafficFiles(const GenerationResults& results, const WorkingFolder& folder,
                              GenWindowSink& window) {
    StageOutcome saved =
        WriteTrafficFiles(results.newAircraft, results.newPlanLines, folder, window);
    EndIfInterrupted();
    return saved;
}

namespace {

StageOutcome Refuse(GenWindowSink& window, const std::string& text) {
    window.ShowMessage(text, kProductName, MessageIcon::Error);
    return StageOutcome::Failed(text);
}

// Enough of a file's identity to tell that it was written: a compiler that
// wrote nothing (Wine started it in another folder, where it found no text
// files) may still end with 0.
struct FileStamp {
    bool present = false;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    bool operator==(const FileStamp& other) const {
        return present == other.present && inode == other.inode && size == other.size &&
               modified.tv_sec == other.modified.tv_sec &&
               modified.tv_nsec == other.modified.tv_nsec &&
               changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
    }
};

FileStamp StampOf(const std::filesystem::path& file) {
    FileStamp stamp;
#ifdef _WIN32
    // Windows keeps no inode and no change time; the write time is kept to
    // a tenth of a microsecond, which tells a rewrite as well.
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    const auto written = std::filesystem::last_write_time(file, error);
    if (!file.empty() && !error) {
        const auto ticks = written.time_since_epoch().count();
        stamp.present = true;
        stamp.size = static_cast<off_t>(size);
        stamp.modified = {static_cast<time_t>(ticks / 1000000000),
                          static_cast<long>(ticks % 1000000000)};
    }
#else
    struct stat info;
    if (!file.empty() && stat(file.c_str(), &info) == 0) {
        stamp = {true, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
    }
#endif
    return stamp;
}

// The simulator's folder is in the prefix, and the original traffic is kept:
// never compile over it while no copy of it exists (after an import of the
// text files alone no backup was ever made).
StageOutcome SimulatorReadyForCompile(GenWindowSink& window, std::string& root) {
    std::string reason;
    if (!GetSimulatorRoot(root, reason)) {
        window.ShowMessage(reason, kProductName, MessageIcon::Error);
        return StageOutcome::Missing(reason);
    }
    std::filesystem::path hostRoot;
    if (!LocateSimulatorFolder(root, hostRoot, reason)) {
        return Refuse(window, reason + " " + kCompilationFailed);
    }
    if (TrafficFileIsReadOnly(root)) {
        return Refuse(window, ReadOnlyTrafficText(root) + " " + kCompilationFailed);
    }
    if (BackUpTrafficFile(root, reason) == TrafficBackup::Failed) {
        return Refuse(window, BackupFailureText(root, reason) + " " + kCompilationFailed);
    }
    // The copy of the traffic it replaces goes beside the backup; a full disk
    // shows only when it is written.
    const std::filesystem::path traffic = ResolveHostPath(root + kTrafficFile);
    std::error_code error;
    if (!traffic.empty() && std::filesystem::is_regular_file(traffic, error) &&
        !CanReplaceFile(ResolveHostPath(root + kPreviousFile))) {
        return Refuse(window, "The simulator's traffic file could not be kept as " + root +
                                  kPreviousFile + ": its folder cannot be written to. " +
                                  kCompilationFailed);
    }
    return StageOutcome::Complete();
}

// The traffic lock taken first: what the checks find stays so until the
// lock goes.
StageOutcome LockedAndReadyForCompile(GenWindowSink& window, SimulatorFilesLock& lock,
                                      std::string& root) {
    std::string refusal;
    if (!lock.Acquire("traffic", refusal)) {
        return Refuse(window, refusal + " " + kCompilationFailed);
    }
    return SimulatorReadyForCompile(window, root);
}

StageOutcome RunCompiler(Console console, const WorkingFolder& folder, GenWindowSink& window) {
    ToolConfig tools;
    if (!LoadToolConfigForStage(kToolTrafficCompiler, folder, window, tools)) {
        return StageOutcome::Failed("tools.cfg");
    }
    // From the backup to the compiler's end, no other run may write the
    // traffic or its copies.
    SimulatorFilesLock lock;
    std::string root;
    if (StageOutcome ready = LockedAndReadyForCompile(window, lock, root); !ready.complete()) {
        return ready;
    }
    std::string reason;
    // The traffic this compile may replace, for "Restore previous traffic",
    // in place under its name before the compiler can replace anything: a
    // compiler that outlives a killed run still finds it kept.
    PreviousTraffic previous;
    if (!previous.Keep(root, reason)) {
        return Refuse(window, "The simulator's traffic file could not be kept as " + root +
                                  kPreviousFile + ": " + reason + ". " + kCompilationFailed);
    }
    const std::filesystem::path traffic = ResolveHostPath(root + kTrafficFile);
    const FileStamp before = StampOf(traffic);
    int exitCode = 0;
    bool started = false;
    bool replaced = false;
    bool prepared = false;
    std::string error;
    std::string lastOutput;
    std::string folderTrouble;
    {
        PreparedTool compiler;
        prepared = PrepareTool(kToolTrafficCompiler, tools, folder, compiler, error);
        if (prepared) {
            // A failed extraction leaves " /np", whose start fails with the
            // runner's message, as the user expects after the extraction's own.
            const ConsoleCaption caption(ToolTitle(kToolTrafficCompiler), compiler.command());
            started = RunCommand(compiler.command() + " /np", RunMode::WaitForEnd, console,
                                 exitCode, lastOutput, folder.path());
            if (!started) {
                folderTrouble = compiler.TemporaryFolderTrouble();
            }
            if (started && compiler.StartFailed(exitCode)) {
                reason = compiler.StartFailureText(exitCode);
            } else {
                reason.clear();
            }
            const FileStamp after = StampOf(traffic);
            replaced = after.present && !(after == before);
        }
    }
    if (!replaced) {
        previous.PutBackOlder();
    }
    if (!prepared) {
        return Refuse(window, error);
    }
    // A compile that was complete before an interrupt came is complete. One
    // stopped after its compiler replaced the traffic puts it back, and
    // what a compiler ended while it wrote leaves goes.
    const bool compiled = started && reason.empty() && exitCode == 0 && replaced;
    if (!compiled && PendingInterrupt()) {
        if (!traffic.empty()) {
            RemoveStaleTemporaryFiles(traffic);
        }
        if (replaced && !previous.PutBackTraffic(traffic, error)) {
            return Refuse(window, "The compile was stopped after the compiler had replaced the "
                                  "simulator's traffic file, and the traffic it replaced could "
                                  "not be put back (" +
                                      error + "); it is kept in " + root + kPreviousFile + ". " +
                                      kCompilationFailed);
        }
        return StageOutcome::Failed(kCompilationFailed);
    }
    if (!started) {
        // Without a folder to blame, the runner has said why.
        return folderTrouble.empty() ? StageOutcome::Failed(kCompilationFailed)
                                     : Refuse(window, kCompilationFailed + (" " + folderTrouble));
    }
    if (!reason.empty()) {
        return Refuse(window, reason + " " + kCompilationFailed);
    }
    if (exitCode != 0) {
        return Refuse(window, kCompilationFailed +
                                  LastOutputText(kToolTrafficCompiler, exitCode, lastOutput));
    }
    if (!replaced) {
        return Refuse(window, "The compiler ended without writing the simulator's traffic file " +
                                  root + kTrafficFile + ". " + kCompilationFailed +
                                  " If tools.cfg names the compiler, check that Wine reaches the "
                                  "working folder through a drive of the prefix (winecfg), and "
                                  "that the registry's 32-bit view (Wow6432Node) names the same "
                                  "simulator folder as its 64-bit one.");
    }
    window.ShowMessage(kCompilationFinished, kProductName, MessageIcon::Information);
    return StageOutcome::Complete();
}

}  // namespace

StageOutcome ReadyToCompile(const WorkingFolder& folder, GenWindowSink& window) {
    if (!CheckToolForStage(kToolTrafficCompiler, folder, window)) {
        return StageOutcome::Failed("tools.cfg");
    }
    SimulatorFilesLock lock;
    std::string root;
    return LockedAndReadyForCompile(window, lock, root);
}

StageOutcome CompileTraffic(Console console, const WorkingFolder& folder, GenWindowSink& window) {
    StageOutcome compiled = RunCompiler(console, folder, window);
    EndIfInterrupted();
    return compiled;
}

bool HasPlansToSave(const GenerationResults& results, WindowSink& window) {
    if (!results.newPlanLines.empty()) {
        return true;
    }
    window.ShowMessage(kNothingToSave, kProductName, MessageIcon::Warning);
    return false;
}

StageOutcome SaveOnly(const GenerationResults& results, const WorkingFolder& folder,
                      GenWindowSink& window) {
    if (!HasPlansToSave(results, window)) {
        return StageOutcome::Failed(kNothingToSave);
    }
    StageOutcome saved = SaveTrafficFiles(results, folder, window);
    if (saved.complete()) {
        window.ShowMessage(kSavedOnlyMessage, kProductName, MessageIcon::Information);
    }
    return saved;
}

SaveAndCompileOutcome SaveAndCompile(const GenerationResults& results, const WorkingFolder& folder,
                                     GenWindowSink& window) {
    if (!HasPlansToSave(results, window)) {
        return {false, StageOutcome::Failed(kNothingToSave)};
    }
    StageOutcome saved = SaveTrafficFiles(results, folder, window);
    if (!saved.complete() || !window.AskOkCancel(kSavedCompileQuestion, kProductName)) {
        return {saved.complete(), saved};
    }
    StageOutcome compiled = CompileTraffic(window.CompilerConsole(), folder, window);
    return {true,
            compiled.complete() || compiled.missing() ? compiled
                                                      : StageOutcome::Failed(kCompilationFailed),
            compiled.complete()};
}

StageOutcome CompileOnly(const WorkingFolder& folder, GenWindowSink& window) {
    return CompileTraffic(Console::Hidden, folder, window);
}

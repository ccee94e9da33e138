#include "traffic/traffic_restore.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

#include "core/tool_config.h"
#include "simulator/carried_tools.h"
#include "simulator/host_path.h"
#include "simulator/interrupts.h"
#include "simulator/simulator_files_lock.h"
#include "simulator/simulator_root.h"
#include "traffic/traffic_backup.h"
#include "traffic/traffic_copy_check.h"

namespace fs = std::filesystem;

namespace {

const char* CopyFile(TrafficCopy copy) {
    return copy == TrafficCopy::Original ? kBackupFile : kPreviousFile;
}

// A file in place, not a folder nor a dangling link under the name.
bool IsThere(const fs::path& path) {
    // With an error code the check does not throw; a path that cannot be examined counts as not
    // there.
    std::error_code error;
    return !path.empty() && fs::is_regular_file(path, error);
}

bool IsRegularUnderItsName(const fs::path& path) {
    std::error_code error;
    return !path.empty() && fs::is_regular_file(fs::symlink_status(path, error));
}

// `text` has to be a complete sentence, because another is joined to it. That added sentence holds
// only while the traffic file is untouched, so this serves the steps up to and including a failed
// write.
RestoreOutcome Refuse(TrafficWindowSink& window, const std::string& text) {
    window.ShowMessage(text + " The simulator's traffic was not changed.", kProductName,
                       MessageIcon::Error);
    return RestoreOutcome::Failed;
}

// The copy's bytes become the traffic file, and the traffic file they
// replace the previous copy. The previous copy trades names with the traffic
// file in one step; the original's bytes and the traffic they replace are
// both written in full before either takes its name, and the previous copy
// takes its name first: after a kill between the two the traffic file is
// still there, kept twice, and the original stays in the backup.
bool PutBack(TrafficCopy copy, const std::string& bytes, const fs::path& source,
             const fs::path& traffic, const fs::path& previous, bool& kept, std::string& reason) {
    kept = IsThere(traffic);
    // The swap moves the file under the copy's name, which must still hold
    // the bytes that were checked.
    std::string now;
    if (kept && copy == TrafficCopy::Previous) {
        if (IsRegularUnderItsName(traffic) && ReadWholeFile(source, now, reason) && now == bytes &&
            ExchangeNamesDurably(source, traffic)) {
            return true;
        }
        // Written one after the other, the previous copy would be written
        // over before the traffic file took its bytes: a kill in between would
        // leave the previous traffic under a hidden name only.
        reason =
            "the traffic file and its previous copy cannot trade names in one step here (a "
            "link in place of the traffic file, a copy changed since it was checked, or a "
            "file system that cannot exchange two names)";
        return false;
    }
    std::string current;
    if (kept && !ReadWholeFile(traffic, current, reason)) {
        return false;
    }
    RemoveStaleTemporaryFiles(previous);
    RemoveStaleTemporaryFiles(traffic);
    StagedFile newTraffic(traffic);
    if (!newTraffic.Write(bytes, reason)) {
        return false;
    }
    StagedFile newPrevious(previous);
    if (kept && !(newPrevious.Write(current, reason) && newPrevious.Commit(reason))) {
        reason = "the traffic file it replaces could not be kept: " + reason;
        return false;
    }
    return newTraffic.Commit(reason);
}

// The copy read and found whole, by the decompiler the import would use.
bool CopyIsGood(const fs::path& source, const ToolConfig& tools, const WorkingFolder& folder,
                std::string& bytes, std::string& reason) {
    if (!ReadTrafficCopy(source, bytes, reason)) {
        return false;
    }
    const bool reads = TrafficDecompilerReads(bytes, tools, folder, reason);
    EndIfInterrupted();
    return reads;
}

}  // namespace

bool TrafficCopyExists(const std::string& root, TrafficCopy copy) {
    return IsThere(ResolveHostPath(root + CopyFile(copy)));
}

bool TrafficCopyWouldChange(const std::string& root, TrafficCopy copy) {
    const fs::path source = ResolveHostPath(root + CopyFile(copy));
    if (!IsThere(source)) {
        return false;
    }
    const fs::path traffic = ResolveHostPath(root + kTrafficFile);
    std::string kept;
    std::string now;
    std::string error;
    if (!IsThere(traffic) || !ReadWholeFile(traffic, now, error)) {
        return true;
    }
    return !ReadWholeFile(source, kept, error) || kept != now;
}

RestoreOutcome RestoreTraffic(TrafficCopy copy, const WorkingFolder& folder,
                              TrafficWindowSink& window) {
    std::string root;
    std::string reason;
    if (!GetSimulatorRoot(root, reason)) {
        window.ShowMessage(reason, kProductName, MessageIcon::Error);
        return RestoreOutcome::NoSimulator;
    }
    fs::path hostRoot;
    if (!LocateSimulatorFolder(root, hostRoot, reason)) {
        return Refuse(window, reason);
    }
    // Through a shadowed folder the copy would seem missing, or the wrong one
    // would be put back.
    if (const std::string ambiguity = TrafficPathAmbiguity(root); !ambiguity.empty()) {
        return Refuse(window, ambiguity);
    }
    const std::string copyName = root + CopyFile(copy);
    const std::string trafficName = root + kTrafficFile;
    const std::string previousName = root + kPreviousFile;
    const fs::path source = ResolveHostPath(copyName);
    const char* what = copy == TrafficCopy::Original ? "original traffic" : "previous traffic";
    std::error_code code;
    if (source.empty() || !fs::exists(fs::symlink_status(source, code))) {
        window.ShowMessage(std::string("There is no ") + what + " to restore: " + copyName +
                               " is not there. " +
                               (copy == TrafficCopy::Original
                                    ? "The first import of the traffic makes it."
                                    : "Every compile keeps there the traffic file it replaces."),
                           kProductName, MessageIcon::Warning);
        return RestoreOutcome::NoCopy;
    }
    ToolConfig tools;
    if (!LoadToolConfigForStage(kToolTrafficDecompiler, folder, window, tools)) {
        return RestoreOutcome::Failed;
    }
    if (!window.AskOkCancel("Replace the simulator's traffic file " + trafficName + " with the " +
                                what + " kept in " + copyName +
                                "? The traffic it holds now will be kept in " + previousName + ".",
                            kProductName)) {
        return RestoreOutcome::Declined;
    }
    SimulatorFilesLock lock;
    if (!lock.Acquire("traffic", reason)) {
        return Refuse(window, reason);
    }
    if (TrafficFileIsReadOnly(root)) {
        return Refuse(window, ReadOnlyTrafficText(root));
    }
    std::string bytes;
    const bool good = CopyIsGood(source, tools, folder, bytes, reason);
    // Stopped by the user while the copy was tried: nothing was changed.
    if (PendingInterrupt()) {
        return RestoreOutcome::Failed;
    }
    if (!good) {
        return Refuse(window, "The " + std::string(what) + " in " + copyName +
                                  " was not put back: " + reason + ".");
    }
    // The original must be safe before anything replaces it.
    if (BackUpTrafficFile(root, reason) == TrafficBackup::Failed) {
        return Refuse(window, BackupFailureText(root, reason));
    }
    const fs::path traffic = ResolveHostPath(trafficName);
    const fs::path previous =
        copy == TrafficCopy::Previous ? source : ResolveHostPath(previousName);
    if (traffic.empty() || previous.empty()) {
        return Refuse(window, "The folder of " + (traffic.empty() ? trafficName : previousName) +
                                  " is not there.");
    }
    for (const auto& [file, name] : {std::pair(traffic, trafficName), {previous, previousName}}) {
        if (!CanReplaceFile(file)) {
            return Refuse(window, "The " + std::string(what) + " could not be restored as " +
                                      trafficName + ": " + name + " cannot be written there.");
        }
    }
    bool kept = false;
    if (!PutBack(copy, bytes, source, traffic, previous, kept, reason)) {
        return Refuse(window, "The " + std::string(what) + " could not be restored as " +
                                  trafficName + ": " + reason + ".");
    }
    window.ShowMessage(
        "The " + std::string(what) + " is back in " + trafficName +
            (kept ? ", and the traffic it replaced is kept in " + previousName : std::string()) +
            ". Import the traffic again, so that the next generation starts "
            "from it.",
        kProductName, MessageIcon::Information);
    return RestoreOutcome::Restored;
}

bool PreviousTraffic::Keep(const std::string& root, std::string& error) {
    const fs::path traffic = ResolveHostPath(root + kTrafficFile);
    if (!IsThere(traffic)) {
        return true;
    }
    const fs::path previous = ResolveHostPath(root + kPreviousFile);
    if (previous.empty()) {
        error = "its folder is not there";
        return false;
    }
    std::string bytes;
    if (!ReadWholeFile(traffic, bytes, error)) {
        return false;
    }
    std::string older;
    const bool hadOlder = IsRegularUnderItsName(previous) && ReadWholeFile(previous, older, error);
    RemoveStaleTemporaryFiles(previous);
    if (!WriteFileAtomically(previous, bytes, error)) {
        return false;
    }
    previous_ = previous;
    kept_ = std::move(bytes);
    older_ = hadOlder ? std::optional<std::string>(std::move(older)) : std::nullopt;
    return true;
}

bool PreviousTraffic::PutBackTraffic(const fs::path& traffic, std::string& error) {
    if (previous_.empty()) {
        return true;
    }
    RemoveStaleTemporaryFiles(traffic);
    if (!WriteFileAtomically(traffic, kept_, error)) {
        return false;
    }
    PutBackOlder();
    return true;
}

void PreviousTraffic::PutBackOlder() {
    if (previous_.empty()) {
        return;
    }
    std::string now;
    std::string error;
    // Only the copy this compile kept, still as it was written.
    if (!ReadWholeFile(previous_, now, error) || now != kept_) {
        return;
    }
    if (older_) {
        WriteFileAtomically(previous_, *older_, error);
    } else {
        std::error_code ignored;
        fs::remove(previous_, ignored);
    }
    previous_.clear();
}

/*
 * Puts a kept copy of the simulator's traffic file back in place, and holds on to the file that a
 * compile is about to replace. A restore is a chain of steps that can each end it early: find the
 * simulator, find the copy, ask the user, back up the original, read the copy, write it. The
 * traffic file itself is touched by the last step alone. For a compile, Keep stages a copy in
 * `copy_` and Commit later gives that copy its name, so Keep has to run first.
 */
#include "traffic/traffic_restore.h"

#include <system_error>

#include "simulator/host_path.h"
#include "simulator/simulator_root.h"
#include "traffic/traffic_backup.h"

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

// `text` has to be a complete sentence, because another is joined to it. That added sentence holds
// only while the traffic file is untouched, so this serves the steps up to and including a failed
// write.
RestoreOutcome Refuse(TrafficWindowSink& window, const std::string& text) {
    window.ShowMessage(text + " The simulator's traffic was not changed.", kProductName,
                       MessageIcon::Error);
    return RestoreOutcome::Failed;
}

}  // namespace

bool TrafficCopyExists(const std::string& root, TrafficCopy copy) {
    return IsThere(ResolveHostPath(root + CopyFile(copy)));
}

RestoreOutcome RestoreTraffic(TrafficCopy copy, TrafficWindowSink& window) {
    const std::string root = GetSimulatorRoot();
    fs::path hostRoot;
    std::string reason;
    if (!LocateSimulatorFolder(root, hostRoot, reason)) {
        return Refuse(window, reason);
    }
    const std::string copyName = root + CopyFile(copy);
    const std::string trafficName = root + kTrafficFile;
    const fs::path source = ResolveHostPath(copyName);
    const char* what = copy == TrafficCopy::Original ? "original traffic" : "previous traffic";
    // Checked before the question, so that the user is not asked to confirm a restore that has
    // nothing to restore from.
    if (!IsThere(source)) {
        window.ShowMessage(std::string("There is no ") + what + " to restore: " + copyName +
                               " is not there. " +
                               (copy == TrafficCopy::Original
                                    ? "The first import of the traffic makes it."
                                    : "Every compile keeps there the traffic file it replaces."),
                           kProductName, MessageIcon::Warning);
        return RestoreOutcome::NoCopy;
    }
    if (!window.AskOkCancel("Replace the simulator's traffic file " + trafficName + " with the " +
                                what + " kept in " + copyName +
                                "? The traffic it holds now will be gone.",
                            kProductName)) {
        return RestoreOutcome::Declined;
    }
    BusyCursor busy(window);
    // The original must be safe before anything replaces it.
    if (BackUpTrafficFile(root, reason) == TrafficBackup::Failed) {
        return Refuse(window, BackupFailureText(root, reason));
    }
    const fs::path traffic = ResolveHostPath(trafficName);
    if (traffic.empty()) {
        return Refuse(window, "The folder of " + trafficName + " is not there.");
    }
    // The copy is read whole into memory before the write starts, so a copy that cannot be read
    // leaves the traffic file alone.
    std::string bytes;
    if (!ReadWholeFile(source, bytes, reason)) {
        return Refuse(window, "The " + std::string(what) + " could not be read: " + reason + ".");
    }
    RemoveStaleTemporaryFiles(traffic);
    if (!WriteFileAtomically(traffic, bytes, reason)) {
        return Refuse(window, "The " + std::string(what) + " could not be restored as " +
                                  trafficName + ": " + reason + ".");
    }
    window.ShowMessage("The " + std::string(what) + " is back in " + trafficName + ", and " +
                           copyName +
                           " stays as it was. Import the traffic again, so that the next "
                           "generation starts from it.",
                       kProductName, MessageIcon::Information);
    return RestoreOutcome::Restored;
}

PreviousTraffic::PreviousTraffic() = default;

PreviousTraffic::~PreviousTraffic() = default;

bool PreviousTraffic::Keep(const std::string& root, std::string& error) {
    const fs::path traffic = ResolveHostPath(root + kTrafficFile);
    if (!IsThere(traffic)) {
        // Success with `copy_` still null, which Commit takes as nothing to do.
        return true;
    }
    const fs::path previous = ResolveHostPath(root + kPreviousFile);
    if (previous.empty()) {
        // A fragment without capital or full stop, unlike the texts given to Refuse.
        error = "its folder is not there";
        return false;
    }
    std::string bytes;
    if (!ReadWholeFile(traffic, bytes, error)) {
        return false;
    }
    RemoveStaleTemporaryFiles(previous);
    copy_ = std::make_unique<StagedFile>(previous);
    if (!copy_->Write(bytes, error)) {
        // Dropped so that a later Commit cannot give the name to an incomplete copy.
        copy_.reset();
        return false;
    }
    return true;
}

bool PreviousTraffic::Commit(std::string& error) {
    return copy_ == nullptr || copy_->Commit(error);
}

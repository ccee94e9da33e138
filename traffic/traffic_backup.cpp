#include "traffic/traffic_backup.h"

#include <filesystem>
#include <system_error>

#include "simulator/file_io.h"
#include "simulator/host_path.h"

namespace fs = std::filesystem;

namespace {

TrafficBackup BackUp(const fs::path& traffic, const fs::path& backup, std::string& error) {
    std::error_code code;
    if (!backup.empty() && fs::exists(fs::symlink_status(backup, code))) {
        return TrafficBackup::AlreadyThere;
    }
    if (traffic.empty() || !fs::exists(traffic, code)) {
        return TrafficBackup::NothingToBackUp;
    }
    if (backup.empty()) {
        error = "its folder is not there";
        return TrafficBackup::Failed;
    }
    if (!CopyFileWithoutOverwriting(traffic, backup, error)) {
        // Taken between the look and the copy, by a run in another folder.
        if (fs::exists(fs::symlink_status(backup, code))) {
            return TrafficBackup::AlreadyThere;
        }
        return TrafficBackup::Failed;
    }
    return TrafficBackup::Made;
}

}  // namespace

std::string TrafficPathAmbiguity(const std::string& root) {
    const HostPathLookup traffic = LookUpHostPath(root + kTrafficFile);
    return traffic.ambiguity.empty() ? LookUpHostPath(root + kBackupFile).ambiguity
                                     : traffic.ambiguity;
}

TrafficBackup BackUpTrafficFile(const std::string& root, std::string& error) {
    // Two entries on the way whose names differ only in case: which one the
    // tools would read or write is not known, so nothing may be copied, nor
    // compiled, by the stages that back up first.
    error = TrafficPathAmbiguity(root);
    if (!error.empty()) {
        return TrafficBackup::Failed;
    }
    return BackUp(ResolveHostPath(root + kTrafficFile), ResolveHostPath(root + kBackupFile), error);
}

std::string BackupFailureText(const std::string& root, const std::string& error) {
    const std::string start =
        "The simulator's traffic file could not be backed up as " + root + kBackupFile + ": ";
    // A reason that is a sentence of its own already says what to do.
    if (!error.empty() && error.back() == '.') {
        return start + error + " Until then, nothing may replace the original traffic.";
    }
    return start + error +
           ". Until it is, nothing may replace the original traffic; make that folder "
           "writable and try again.";
}

bool TrafficFileIsReadOnly(const std::string& root) {
    return IsReadOnlyFile(ResolveHostPath(root + kTrafficFile));
}

std::string ReadOnlyTrafficText(const std::string& root) {
    return "The simulator's traffic file " + root + kTrafficFile +
           " is read-only, so it was not replaced. Clear its read-only attribute (chmod u+w " +
           ResolveHostPath(root + kTrafficFile).string() + ") and try again.";
}

#include "traffic/traffic_backup.h"

#include <filesystem>
#include <system_error>

#include "simulator/file_io.h"
#include "simulator/host_path.h"

TrafficBackup BackUpTrafficFile(const std::string& root, std::string& error) {
    namespace fs = std::filesystem;
    const fs::path traffic = ResolveHostPath(root + kTrafficFile);
    const fs::path backup = ResolveHostPath(root + kBackupFile);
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

std::string BackupFailureText(const std::string& root, const std::string& error) {
    return "The simulator's traffic file could not be backed up as " + root + kBackupFile + ": " +
           error +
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

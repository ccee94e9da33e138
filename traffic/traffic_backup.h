#pragma once

#include <string>

// The simulator's traffic file and the backup of it that the first import on
// an installation keeps, both below the simulator's root folder.
inline constexpr const char* kTrafficFile = "\\SCENEDB\\ATC\\SCENERY\\TRAFFIC.BGL";
inline constexpr const char* kBackupFile = "\\SCENEDB\\ATC\\BACKUP_TRAFFIC.BGL";

enum class TrafficBackup {
    AlreadyThere,     // a backup exists (in any letter case) and is left alone
    Made,             // the traffic file was copied now
    NothingToBackUp,  // there is no traffic file
    Failed,           // the copy could not be made; `error` says why
};

// Empty when the traffic file and its backup below `root` each have one host
// path, else the resolver's sentence naming the entries of a folder on the
// way whose names differ only in case.
std::string TrafficPathAmbiguity(const std::string& root);

// Makes the backup of the traffic file below `root` (a Windows path) unless
// one exists; never replaces one. Fails, with the resolver's sentence in
// `error`, when a folder on the way to either file holds two entries whose
// names differ only in case.
TrafficBackup BackUpTrafficFile(const std::string& root, std::string& error);

// "The simulator's traffic file could not be backed up as <root>\...: <why>."
std::string BackupFailureText(const std::string& root, const std::string& error);

// Whether the traffic file below `root` has the read-only attribute (no
// write permission for its owner); nothing replaces it then.
bool TrafficFileIsReadOnly(const std::string& root);

// "The simulator's traffic file <root>\...\TRAFFIC.BGL is read-only, ..."
std::string ReadOnlyTrafficText(const std::string& root);

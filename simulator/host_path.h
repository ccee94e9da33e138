#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

// Turns a Windows path of the prefix (drive letter, backslashes, any letter
// case) into the host path of the file: the drive through the prefix's
// dosdevices links ("c:" -> ../drive_c, drive letter in either case), then
// every component matched without regard to ASCII letter case against the
// real folder entries. When several entries of one folder match a component
// (names that differ only in case), Windows would open either, so there is
// no host path: the result is empty and LookUpHostPath says which entries.
//
// Wine keeps names on the disk in UTF-8, so a component that is not valid
// UTF-8 is taken as Windows-1252 (the registry's texts) and matched in its
// UTF-8 form ("Jeux \xe9" finds "Jeux é"), then as the bytes themselves.
// Letters outside ASCII must match in case: Windows folds them by a Unicode
// table that a partial folding here would only half follow.
//
// Backslash and forward slash both separate components, as they do for the
// Windows file calls. Empty components (a doubled separator) and "." are
// skipped; ".." goes up one folder, never above the drive's root, as Windows
// resolves it on the text of the path.
//
// A last component that does not exist (a file about to be created) is kept
// as written, in UTF-8. When the path has no drive letter, or the drive or a folder on
// the way cannot be found, the result is an empty path, which opens as a file
// that does not exist.
//
// In the Windows build of the carried tools a Windows path is the host path,
// and this form gives it back as it is (host_path_windows.cpp).
std::filesystem::path ResolveHostPath(std::string_view windowsPath);

// What ResolveHostPath found, with the reason when a folder on the way holds
// two or more entries whose names differ only in letter case where the path
// names one: a sentence naming them as host paths and saying what to do, to
// be shown before anything is changed. The path is then empty.
struct HostPathLookup {
    std::filesystem::path path;
    std::string ambiguity;
};
HostPathLookup LookUpHostPath(std::string_view windowsPath);

// The same for a folder of the simulator that a stage lists, with what is
// there: `type` is not_found when nothing takes the name (the path empty or
// missing), and `error` says why the kind could not be told.
struct HostFolderLookup : HostPathLookup {
    std::filesystem::file_type type = std::filesystem::file_type::not_found;
    std::error_code error;
};
inline HostFolderLookup LookUpHostFolder(std::string_view windowsPath) {
    HostFolderLookup folder;
    static_cast<HostPathLookup&>(folder) = LookUpHostPath(windowsPath);
    if (folder.ambiguity.empty() && !folder.path.empty()) {
        folder.type = std::filesystem::status(folder.path, folder.error).type();
    }
    return folder;
}

// That sentence for `entries` (host paths, two or more), which Windows would
// all take for `windowsPath`: for a reader that finds a file of one folder by
// itself.
std::string CaseAmbiguityText(const std::vector<std::filesystem::path>& entries,
                              std::string_view windowsPath);

// Whether the text begins with a drive letter and a colon ("C:..."), as every
// path below the simulator's root folder does.
bool HasDriveLetter(std::string_view windowsPath);

// The same, below an explicit prefix folder.
std::filesystem::path ResolveHostPath(const std::filesystem::path& prefix,
                                      std::string_view windowsPath);
HostPathLookup LookUpHostPath(const std::filesystem::path& prefix, std::string_view windowsPath);

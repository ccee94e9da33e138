#pragma once

#include <filesystem>
#include <string_view>

// Turns a Windows path of the prefix (drive letter, backslashes, any letter
// case) into the host path of the file: the drive through the prefix's
// dosdevices links ("c:" -> ../drive_c, drive letter in either case), then
// every component matched without regard to ASCII letter case against the
// real folder entries. When several entries differ only in case, the one
// written exactly so wins, else the first in byte order.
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

// Whether the text begins with a drive letter and a colon ("C:..."), as every
// path below the simulator's root folder does.
bool HasDriveLetter(std::string_view windowsPath);

// The same, below an explicit prefix folder.
std::filesystem::path ResolveHostPath(const std::filesystem::path& prefix,
                                      std::string_view windowsPath);

#pragma once

// The exit statuses both programs end with; scripts and the desktop's
// launcher read them, and the README lists them.
inline constexpr int kExitComplete = 0;
// A file or folder the program cannot do without is missing (a stage's
// Missing outcome: the simulator's root, air_class.cfg; and --restore's when
// it finds no such copy).
inline constexpr int kExitNotFound = 1;
// The traffic text files could not be saved (the status a failed save has
// always ended with).
inline constexpr int kExitSaveFailed = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitStageFailed = 3;
// Another run holds the working folder's lock.
inline constexpr int kExitFolderBusy = 4;

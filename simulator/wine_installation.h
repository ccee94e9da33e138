#pragma once

#include <filesystem>
#include <istream>
#include <string>

// What can be known, without running anything, about whether Wine will run a
// Windows program where the stages need it: in the working folder, in the
// prefix named by WINEPREFIX. The stages check this before they change a file
// (core/tool_config.cpp), because what Wine does when it cannot start a
// program is easily taken for a result (see IsWineLoaderFailure below).

// The program a Windows executable holds, from its headers:
//
//   offset 0      "MZ"                       the DOS header
//   offset 0x3C   e_lfanew (32-bit LE)       where the PE header starts
//   e_lfanew      "PE\0\0"
//   e_lfanew+4    Machine (16-bit LE)        0x014C x86, 0x8664 x86-64
//   e_lfanew+22   Characteristics            0x2000: a DLL, not a program
enum class WindowsProgramKind {
    Unreadable,      // the file cannot be opened or read
    NotAProgram,     // no MZ and PE header (a text file, a DOS program), or a DLL
    X86,             // a 32-bit Windows program
    X64,             // a 64-bit Windows program
    OtherProcessor,  // a Windows program for ARM, Itanium, ...
};

WindowsProgramKind ReadWindowsProgramKind(std::istream& in);
WindowsProgramKind ReadWindowsProgramKind(const std::filesystem::path& file);

// Which programs a prefix runs, from the "#arch=" line that Wine writes at the
// top of its system.reg: a 32-bit prefix (#arch=win32) runs only 32-bit
// programs, a 64-bit one both kinds. Unknown without the file or the line (a
// prefix Wine has yet to make).
enum class PrefixArch { Unknown, Win32, Win64 };

PrefixArch ReadPrefixArch(std::istream& systemReg);
PrefixArch ReadPrefixArch(const std::filesystem::path& prefix);

// The wine program the stages run: the one the WINE environment variable
// names, else `wine` from PATH (/bin:/usr/bin when PATH is unset), as `env`
// finds it.
struct WineProgram {
    std::string name;            // as named: WINE's value, or "wine"
    bool fromWine = false;       // named by WINE
    std::filesystem::path path;  // the executable found; empty when there is none
};

WineProgram FindWineProgram();

// Whether `wineProgram` can run 32-bit Windows programs. Wine 8 runs them
// only with its 32-bit loader: a 64-bit loader (wine64) hands a 32-bit
// program to the loader of the same name without "64" in its own folder, and
// when that is missing it tries an unfinished WoW64 mode that crashes at once
// and ends with status 0, as if the program had run.
//
// Debian's /usr/bin/wine is a shell script that starts /usr/lib/wine/wine,
// the 32-bit loader of the wine32 package, when it is there, and else
// /usr/lib/wine/wine64. So a script is judged by the loaders it names: the
// absolute paths in it whose last part is `wine` or `wine64`.
//
// Yes: the program is, or names, an executable 32-bit x86 ELF loader, or a
// 64-bit loader `...64` whose partner `...` is one. No: the only loaders are
// 64-bit ones `...64` without any partner. Unknown otherwise (another
// wrapper, or a 64-bit `wine` that may be a WoW64 build, which runs 32-bit
// programs by itself); only No is reason to refuse.
enum class Wine32Support { Yes, No, Unknown };

Wine32Support FindWine32Support(const std::filesystem::path& wineProgram);

// Whether a Windows program under Wine sees `hostPath` (a folder or file)
// by a path of its own. Wine turns a host path into a Windows one through the
// prefix's drives, the links dosdevices/a: to dosdevices/z:; a drive reaches
// the path when the path's real location lies in the drive's target's real
// location or below. The first component that reaches it is given.
//
// A path no drive reaches still works in part: Wine 8 gives a 32-bit program
// an odd current folder ("unix\home\me\work", a relative path) through which
// its own relative file names happen to open, but a 64-bit program, or
// anything that makes the path absolute, starts in C:\windows instead, and a
// 64-bit program named by such a path does not start at all. Neither is run.
//
// Names that no Windows path can hold make Wine start the program in
// C:\windows as well: the characters " * ? < > | \ and those below 0x20, and
// a name that ends in a blank or a dot (Windows drops those). A colon works.
enum class WineReach {
    Reached,
    NoDrive,      // no drive of the prefix reaches it
    BadName,      // a name on the way that Windows paths cannot hold
    NoDrivesYet,  // the prefix has no dosdevices yet: Wine makes them, z: -> /
};

WineReach FindWineReach(const std::filesystem::path& prefix, const std::filesystem::path& hostPath,
                        char& drive);

// A drive letter the user could add for a folder: z, the letter Wine gives
// "/", when the prefix has no z:, else the last letter not in use; 0 when
// every letter is taken.
char FreeDriveLetter(const std::filesystem::path& prefix);

// Whether a Windows program run by `wine` ended with a status by which Wine
// says that its loader could not start the program at all: nothing of the
// program ran, whatever files are found. Wine's exit status is the low byte
// of the Windows exit code, and these are the low bytes of the NTSTATUS the
// loader ends with (found by running Debian 12's Wine 8.0):
//
//   53  STATUS_DLL_NOT_FOUND (0xC0000135): the program's file is not there
//       ("wine: failed to open ..."), or a DLL it imports is missing, damaged
//       or of the other width ("err:module:import_dll Library X.dll ... not
//       found");
//   66  STATUS_DLL_INIT_FAILED (0xC0000142): a DLL it imports refused to
//       start.
//
// What it does not tell: a program's own exit code with one of these low
// bytes looks the same; both mean failure, so nothing is ever taken for
// success, only the reason told may be wrong. Wine's other ways of not
// starting a program end with statuses that programs use themselves: status
// 1 when the file is not a PE program, or is 64-bit in a 32-bit prefix (Wine
// hands it to start.exe, which prints "Application could not be started"),
// when a 64-bit-only Wine meets a 32-bit prefix ("... is a 32-bit
// installation, it cannot support 64-bit applications") and when Wine itself
// cannot start (ntdll.so missing, a prefix that is not the user's), and
// status 0 when a 64-bit-only Wine runs a 32-bit program in a 64-bit prefix
// (the WoW64 crash above). Those are checked before a run instead. Wine
// prints each on standard error or output, so a caller that keeps the tool's
// output could tell them apart by Wine's own lines ("wine: ", ":err:module:",
// "Application could not be started").
bool IsWineLoaderFailure(int exitCode);

// A short reason for a status of IsWineLoaderFailure, for a message; empty
// for any other status.
std::string WineLoaderFailureReason(int exitCode);

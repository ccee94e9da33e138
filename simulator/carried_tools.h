#pragma once

#include <string>

// Numbers under which the outside tools travel inside the executable.
inline constexpr int kToolSceneryDisassembler = 138;
inline constexpr int kToolTrafficCompiler = 139;
inline constexpr int kToolTrafficDecompiler = 140;

// The carried scdis's exit statuses besides 0 (docs/formats.md), read by the
// scenery import to tell a file that adds nothing from one that fails it.
inline constexpr int kScdisNoAirports = 1;
inline constexpr int kScdisOutputFailed = 3;
inline constexpr int kScdisInputFailed = 4;

// What a tool is called where the user sees it run: its console's caption.
inline const char* ToolTitle(int number) {
    switch (number) {
        case kToolSceneryDisassembler:
            return "Scenery disassembler";
        case kToolTrafficCompiler:
            return "Traffic compiler";
        case kToolTrafficDecompiler:
            return "Traffic decompiler";
        default:
            return "";
    }
}

// Writes carried tool `number` to a new temporary executable and returns its
// full path, or an empty text after a message when anything failed.
//
// The temporary folder is TMPDIR (made absolute), else /tmp, taken by its
// real path; it is refused ("GetTempPath", EPERM, with a sentence naming the
// folder and how to name another) when it or any folder on the way to it
// belongs to a user other than this one or the superuser, or can be written
// by others without the sticky bit. The tools of one
// run go into a private folder of the run below it, "velmora-run-XXXXXX"
// (mode 0700), removed when the run ends; the folders of runs that were killed
// are removed by the next run (an empty one without its lock once it is a
// minute old). A name is first reserved by creating the empty file `qor<HEX>.tmp`
// exclusively (mode 0600), then the executable `qor<HEX>.exe` beside it is created exclusively,
// never through a symbolic link, with mode 0700 whatever the umask; a name already taken by anyone
// is skipped. Failure messages read
// "<step> failed during extraction of (<number>) - 0x<errno>" with the steps
// "FindResource" (the number is not carried; ENOENT), "LoadResource" (the
// carried bytes are empty; ENODATA), "GetTempPath", "GetTempFileName",
// "CFile::Open", "CFile::Write/Flush/Close" and "UNEXPECTED". A failed
// extraction leaves neither file behind.
//
// Only the carried tools' own files refer to the carried bytes, so programs
// that link the platform layer without carrying the tools (the tools
// themselves) never pull them in.
std::string ExtractTool(int number);

// Removes the run folders that runs of this user left in the temporary
// folder when they were killed (ExtractTool does so on its first call).
void RemoveEndedRunFolders();

// How the name of a scratch folder begins that a stage makes in the run
// folder of its tools (beside their copies): removed with the run folder,
// everything in it, also when the run was killed.
inline constexpr const char* kScratchFolderStart = "check-";

// Why the temporary folder is refused for the carried tools because other
// users control it (see ExtractTool), for a stage to say before it changes
// anything; empty when it is not.
std::string TemporaryFolderRefusal();

// Why a carried tool could not be written to the temporary folder or run
// from it, as sentences that name the folder and what to do: another user
// controls it, it is mounted noexec, or it is full (the last extraction of
// this thread found no room, or there is less room than a tool needs).
// Empty when the folder is not to blame.
std::string TemporaryFolderTrouble();

// Removes an extracted executable together with the `.tmp` name reservation
// made for it, so that repeated runs do not fill the temporary folder with
// empty files. An empty path is allowed and does nothing; failures are ignored.
void DeleteExtractedTool(const std::string& executablePath);

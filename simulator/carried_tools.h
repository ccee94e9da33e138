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
// The temporary folder is TMPDIR (made absolute), else /tmp; the tools of one
// run go into a private folder of the run below it, "velmora-run-XXXXXX"
// (mode 0700), removed when the run ends; the folders of runs that were killed
// are removed by the next run. A name is first reserved by creating the empty file `qor<HEX>.tmp`
// exclusively (mode 0600), then the executable `qor<HEX>.exe` beside it is created exclusively,
// never through a symbolic link, with mode 0700 whatever the umask; a name already taken by anyone
// is skipped. Failure messages read
// "<step> failed during extraction of (<number>) - 0x<errno>" with the steps
// "FindResource" (the number is not carried; ENOENT), "LoadResource" (the
// carried bytes are empty; ENODATA), "GetTempPath", "GetTempFileName",
// "CFile::Open", "CFile::Write/Flush/Close" and "UNEXPECTED". A failed
// extraction leaves neither file behind.
//
// This file is the only one that refers to the carried bytes, so programs that
// link the platform layer without carrying the tools (the tools themselves)
// never pull it in.
std::string ExtractTool(int number);

// Removes an extracted executable together with the `.tmp` name reservation
// made for it, so that repeated runs do not fill the temporary folder with
// empty files. An empty path is allowed and does nothing; failures are ignored.
void DeleteExtractedTool(const std::string& executablePath);

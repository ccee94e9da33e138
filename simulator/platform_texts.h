#pragma once

// The platform layer's own texts, kept letter for letter as the stages'
// own are (the stage folders' *_texts.h): the batch program prints them and
// scripts read them.

#include <cstdio>
#include <string>

// The registry names no simulator (1), or names a root that is not there (2).
inline constexpr const char* kRootNotFoundInRegistry = "Cannot find FS2002 root folder (1)";
inline constexpr const char* kRootFolderMissing = "Cannot find FS2002 root folder (2)";

// A carried tool that could not be put in its temporary folder: the step
// that failed, the tool's number and the system's error code in hex.
inline std::string ExtractionFailureText(const char* step, int tool, unsigned long error) {
    char text[200];
    std::snprintf(text, sizeof text, "%s failed during extraction of (%d) - 0x%lX", step, tool,
                  error);
    return text;
}

// A tool that could not be started, with the system's error code in hex.
inline std::string StartFailureText(const std::string& commandLine, unsigned long error) {
    char code[24];
    std::snprintf(code, sizeof code, "0x%lX", error);
    return "CreateProcess (" + commandLine + ") failed: " + code;
}

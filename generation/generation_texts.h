#pragma once

// The generation stage's own texts, as core/stage_texts.h says.
// The lines of report.txt are a file's format, kept with the generation
// that writes them.

#include <cstddef>
#include <string>

#include "core/stage_texts.h"

inline constexpr const char* kSavedOnlyMessage =
    "The new AI traffic plans and new AI airctaft are saved. You may edit them and after you "
    "have finished press Compile Only button to compile and apply the changes.";
inline constexpr const char* kSavedCompileQuestion =
    "The new AI traffic plans and new AI airctaft are saved. Press OK to compile and apply the "
    "changes.";
inline constexpr const char* kCompilationFinished = "The compilation finished.";

// The box and the batch program's line after a complete run.
inline std::string GenerationCompleteText(std::size_t plans) {
    return "Generation complete. " + std::to_string(plans) + " plans generated.";
}

// Texts of later mends, named because the tests and both front ends use them.
inline constexpr const char* kNothingToSave =
    "The last generation produced no plans, so there is nothing to save. Press Generate first.";
inline constexpr const char* kCompilationFailed =
    "The compilation failed, so the simulator's traffic was not changed.";

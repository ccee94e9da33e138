#pragma once

// The stages' own texts stand in one header per stage (the stage folders'
// *_texts.h), and those that several stages show here. They are kept letter
// for letter, misspellings included: the batch program prints them and
// scripts read them, and the desktop windows correct what needs correcting
// where they show them (ui/window_texts.h). Texts a stage gained later (why
// a folder or a file cannot be read, say) are written where they are used.

#include <string>

// The progress of a long step, in whole percent.
inline std::string PercentProcessedText(long long percent) {
    return std::to_string(percent) + "% processed";
}

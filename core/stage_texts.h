#pragma once

// The texts that more than one stage shows, kept letter for letter as each
// stage's own texts are (the stage folders' *_texts.h).

#include <string>

// The progress of a long step, in whole percent.
inline std::string PercentProcessedText(long long percent) {
    return std::to_string(percent) + "% processed";
}

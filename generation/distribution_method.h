#pragma once

#include <string>

// How a generation shares the flights among the candidates of a flight.
enum class DistributionMethod { Evenly, Randomly };

// The method box's text "Randomly" picks at random; any other text shares
// the flights evenly.
inline DistributionMethod MethodFromText(const std::string& text) {
    return text == "Randomly" ? DistributionMethod::Randomly : DistributionMethod::Evenly;
}

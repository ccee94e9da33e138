#pragma once

#include <string>

#include "tools/make_sample_sim/sample_random.h"

// A made-up aircraft registration in the style of the country ("N417DL",
// "G-BXKM", "D-AIRF", "RA-73145", "JA8391"); countries the table does not know
// get a two-letter prefix taken from the ICAO id of an airport of theirs
// (`icaoHint`) and three letters. Callers that need distinct registrations
// draw again on a repeat.
std::string MakeRegistration(const std::string& country, const std::string& icaoHint,
                             SampleRandom& random);

#pragma once

#include <set>
#include <string>

#include "tools/make_sample_sim/sample_random.h"

// A made-up aircraft registration in the style of the country ("N417DL",
// "G-BXKM", "D-AIRF", "RA-73145", "JA8391"); countries the table does not know
// get a two-letter prefix taken from the ICAO id of an airport of theirs
// (`icaoHint`) and three letters.
std::string MakeRegistration(const std::string& country, const std::string& icaoHint,
                             SampleRandom& random);

// The same, but one that `used` does not hold yet, which is then added. A
// country whose registrations run out (a small one, with many plans) gets
// longer ones, so this always ends.
std::string MakeUniqueRegistration(const std::string& country, const std::string& icaoHint,
                                   SampleRandom& random, std::set<std::string>& used);

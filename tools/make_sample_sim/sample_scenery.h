#pragma once

#include <map>
#include <string>
#include <vector>

#include "tools/formats/afd_file.h"
#include "tools/make_sample_sim/sample_data.h"

// The file name of a region's directory file: "AFD_" and the region with
// blanks made underscores, "AFD_North_America.bgl".
std::string AfdFileName(const std::string& region);

// One directory file per region, keyed by region. Each holds the region's
// airports as containers numbered from 1, then one name list that places them
// under REGION, COUNTRY, STATE and CITY entries, grouped in byte order of
// country, state, city and airport name. An empty state or city gets no
// entry of its own: such airports stand right after their country (or state),
// before the first entry that would otherwise give them a state or city.
std::map<std::string, AfdFile> BuildAfdFiles(const std::vector<SampleAirport>& airports);

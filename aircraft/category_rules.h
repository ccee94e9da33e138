#pragma once

#include <istream>
#include <map>
#include <set>
#include <string>

#include "core/stage_outcome.h"
#include "simulator/working_folder.h"

// The category rules of air_class.cfg, which the user edits and the program
// only reads:
//
//   ; wide-body jets
//   [Heavy]
//   <"747" "Jumbo">
//   BOEING 747
//   Boeing 777
//   [Commuter]
//
// A header names a category; an angle-bracket line lists quoted title
// fragments of traffic aircraft; any other line is an ATC type and model
// fragment of installed aircraft.

struct AircraftCategory {
    std::string name;
    // Matched case-sensitively against the titles of traffic aircraft.
    std::set<std::string> trafficPatterns;
    // Matched without regard to case against "ATC type ATC model".
    std::set<std::string> typePatterns;
};

using CategoryTable = std::map<std::string, AircraftCategory>;

// Adds the rules read from `in` to `categories`; a repeated header continues
// its category. Malformed lines are skipped, never an error.
void ReadCategoryRules(std::istream& in, CategoryTable& categories);

// Reads air_class.cfg of the working folder into `categories`. Without the
// file no aircraft can be classified: Missing, with the message for the user,
// which names the folder looked in. A file that cannot be read to its end
// would classify by part of its rules: Failed, saying so, with `categories`
// empty. Nothing is shown here; the import shows the reason.
StageOutcome LoadCategoryRules(const WorkingFolder& folder, CategoryTable& categories);

// The category of an installed aircraft; "Unknown" when none fits.
std::string ClassifyAircraft(const CategoryTable& categories, const std::string& atcType,
                             const std::string& atcModel);

// The category of a traffic aircraft by its title; empty when none claims it.
std::string FindTrafficCategory(const CategoryTable& categories, const std::string& title);

/*
 * Fills the table of airlines per country that the directory holds. LoadNationalities empties the
 * table, opens the file and passes the stream to ReadNationalities, which returns nothing, so the
 * loader checks the stream itself afterwards. A load therefore ends with every usable line taken
 * in or with an empty table.
 */
#include "airports/nationalities.h"

#include <fstream>
#include <string>
#include <string_view>
#include <utility>

#include "airports/scenery_texts.h"
#include "core/text.h"
#include "simulator/ascii_text.h"
#include "simulator/file_io.h"

void ReadNationalities(std::istream& in, NationalityTable& table) {
    std::string raw;
    LineReader lines(in);
    while (lines.Next(raw)) {
        // Only the ends of the line are trimmed, so an indented comment is still recognised while
        // blanks next to the slash or a comma stay in the names.
        const std::string_view line = TrimAsciiWhitespace(raw);
        if (line.size() < 2 || line.front() == ';' || line.front() == '/') {
            continue;
        }
        const size_t slash = line.find('/');
        if (slash == std::string_view::npos) {
            continue;
        }
        std::set<std::string> airlines;
        size_t start = slash + 1;
        // For "France/Air France,Regional" the slash is at 6 and the comma at 17, giving "Air
        // France" and then, with no comma left, "Regional". Nothing after the slash gives one
        // empty name.
        while (true) {
            const size_t comma = line.find(',', start);
            if (comma == std::string_view::npos) {
                airlines.emplace(line.substr(start));
                break;
            }
            airlines.emplace(line.substr(start, comma - start));
            start = comma + 1;
        }
        table.emplace(std::string(line.substr(0, slash)), std::move(airlines));
    }
}

bool LoadNationalities(AirportDirectory& directory, const WorkingFolder& folder,
                       WindowSink& window) {
    window.Progress(kLoadingAirlines);
    // ReadNationalities never replaces a country already present, so entries left from an earlier
    // load would win over the edited file.
    directory.nationalities().clear();
    std::ifstream in;
    if (!OpenRegularFile(folder.File("air_nat.cfg"), in)) {
        window.ShowMessage(kNationalitiesMissing, kProductName, MessageIcon::Error);
        window.Progress(kSceneryImportFailed);
        return false;
    }
    ReadNationalities(in, directory.nationalities());
    std::string error;
    if (!ReadToTheEnd(in, "air_nat.cfg", error)) {
        // Part of the table would give the other countries' flights to
        // general aviation without a word.
        directory.nationalities().clear();
        error[0] = 'C';  // "cannot read ..."
        window.ShowMessage(error + ".", kProductName, MessageIcon::Error);
        window.Progress(kSceneryImportFailed);
        return false;
    }
    return true;
}

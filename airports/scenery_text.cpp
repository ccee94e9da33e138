/*
 * Turns the disassembled text of one scenery file into airports of the directory in a single
 * forward pass. ReadSceneryText collects the ICAO ids by container number and, at a name list,
 * lends its LineReader to ReadNameList, which joins the names to those ids. An airport entry whose
 * number has not been collected by then is left out.
 */
#include "airports/scenery_text.h"

#include <map>

#include "core/text.h"

namespace {

// The markers are searched for anywhere in a line, so indentation does not matter, but the blanks
// inside them must match exactly.
constexpr std::string_view kContainerMarker = "Container( APT ";
constexpr std::string_view kIcaoMarker = "ICAO_ID( \"";
constexpr std::string_view kNameListMarker = "NameList( ";
constexpr std::string_view kNameEntryMarker = "NameEntry( ";
constexpr std::string_view kNameListEnd = "EndNL";

bool Contains(std::string_view line, std::string_view marker) {
    return line.find(marker) != std::string_view::npos;
}

// The number that follows "APT " up to the next blank.
int32_t ContainerNumber(std::string_view line) {
    // The container marker holds "APT", so the first "APT" is followed by at
    // least four characters.
    const size_t start = line.find("APT") + 4;
    // In "Container( APT 12 ..." the "APT" is at 11, so start is 15, end is 17 and the number is
    // 12.
    const size_t end = line.find(' ', start);
    return LeadingInteger(line.substr(start, end == std::string_view::npos ? end : end - start));
}

// The place names that hold for the next AIRPORT entry.
struct NameContext {
    std::string region;
    std::string country;
    std::string state;
    std::string city;
};

// Reads from the caller's own reader, so on return the caller goes on with the line after the
// list's end. Each list starts with empty place names.
void ReadNameList(LineReader& lines, const std::map<int32_t, std::string>& containerIcao,
                  AirportDirectory& directory) {
    NameContext context;
    std::string line;
    std::string level;
    std::string name;
    int32_t number = 0;
    while (lines.Next(line)) {
        // Names are written as they are, so only a line that is no entry can
        // end the list: a place may well have "EndNL" in its name.
        if (!ParseNameEntry(line, level, number, name)) {
            if (Contains(line, kNameListEnd)) {
                return;
            }
            continue;
        }
        // A new level clears the ones below it. After Paris in France, a COUNTRY entry for Spain
        // empties state and city, so an airport that follows directly is not filed under Paris.
        if (level == "REGION") {
            context = NameContext{name, {}, {}, {}};
        } else if (level == "COUNTRY") {
            context.country = name;
            context.state.clear();
            context.city.clear();
        } else if (level == "STATE") {
            context.state = name;
            context.city.clear();
        } else if (level == "CITY") {
            context.city = name;
        } else if (level == "AIRPORT") {
            const auto it = containerIcao.find(number);
            if (it != containerIcao.end()) {
                directory.AddAirport(context.region, context.country, context.state, context.city,
                                     name, it->second);
            }
        }
    }
}

}  // namespace

// The result tells only whether the line is an entry, so a cut-off entry still gives true and
// cannot end the list. NameEntry( CITY 3 "Paris" ) gives CITY, 3 and Paris.
bool ParseNameEntry(std::string_view line, std::string& level, int32_t& number, std::string& name) {
    const size_t marker = line.find(kNameEntryMarker);
    if (marker == std::string_view::npos) {
        return false;
    }
    std::string_view rest = line.substr(marker + kNameEntryMarker.size());
    const size_t levelEnd = rest.find(' ');
    level.assign(rest.substr(0, levelEnd));
    // Cleared before the early returns, or an entry without a quoted name would keep the previous
    // one's.
    name.clear();
    if (levelEnd == std::string_view::npos) {
        return true;
    }
    rest.remove_prefix(levelEnd + 1);
    const size_t numberEnd = rest.find(' ');
    number = LeadingInteger(rest.substr(0, numberEnd));
    if (numberEnd == std::string_view::npos) {
        return true;
    }
    rest.remove_prefix(numberEnd + 1);
    const size_t open = rest.find('"');
    if (open == std::string_view::npos) {
        return true;
    }
    const size_t close = rest.find('"', open + 1);
    if (close != std::string_view::npos) {
        name.assign(rest.substr(open + 1, close - open - 1));
    }
    return true;
}

void ReadSceneryText(std::istream& in, AirportDirectory& directory) {
    std::map<int32_t, std::string> containerIcao;
    std::string line;
    LineReader lines(in);
    while (lines.Next(line)) {
        if (Contains(line, kContainerMarker)) {
            const int32_t number = ContainerNumber(line);
            std::string skipped;
            std::string icaoLine;
            // Both lines are used up here without a search for other markers. Airports added
            // before an early return stay in the directory.
            if (!lines.Next(skipped) || !lines.Next(icaoLine)) {
                return;
            }
            const size_t marker = icaoLine.find(kIcaoMarker);
            if (marker == std::string::npos) {
                return;
            }
            const size_t start = marker + kIcaoMarker.size();
            // Without a closing quote the id runs to the end of the line.
            const size_t end = icaoLine.find('"', start);
            // A first number keeps its ICAO id.
            containerIcao.try_emplace(
                number,
                icaoLine.substr(start, end == std::string::npos ? std::string::npos : end - start));
        } else if (Contains(line, kNameListMarker)) {
            // The map is kept for the whole stream, so a later list can also use containers read
            // before an earlier one.
            ReadNameList(lines, containerIcao, directory);
        }
    }
}

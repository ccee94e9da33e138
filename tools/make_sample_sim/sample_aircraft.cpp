/*
 * Fills an aircraft folder with generated configuration files and empty texture folders, and
 * counts what it has put there. Two constant tables, paired by index, drive the work: one says
 * what a model is, the other how its file is written and painted. For each row the writer collects
 * the sections in memory, airline liveries first, then other paints, then deliberate oddities,
 * turns them into text lines and writes them out. One random generator and one set of used
 * registrations serve all rows, so the order of rows and of draws shapes the result. The counts
 * are tallied from the same sections that are written, which keeps them in step with the files.
 */
#include "tools/make_sample_sim/sample_aircraft.h"

#include <iterator>
#include <set>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "simulator/ascii_text.h"
#include "tools/make_sample_sim/sample_files.h"
#include "tools/make_sample_sim/sample_random.h"
#include "tools/make_sample_sim/sample_registration.h"

namespace fs = std::filesystem;

namespace {

// The numbers go into the file as they are, through the cast in TechnicalLines, so they are fixed
// by the file format and must not be renumbered to run in sequence.
enum class Engine { Piston = 0, Jet = 1, Turboprop = 5 };
using enum Engine;

// What the model is: its [General] section, the technical sections and the
// values every section of it repeats.
struct ModelSpec {
    // Names the folder created on disk and is also the key that FilesMatchModels compares. A name
    // starting with "AI" in capitals gets an extra header line in its file.
    const char* folder;
    // Begins every title of the model, so a livery title reads stem, blank, airline name. The
    // descriptions and the first line of the file use it too.
    const char* titleStem;
    const char* sim;
    // Written once per file, in [General]. The spelling varies from row to row on purpose of the
    // data, as with "BOEING" and "Boeing", so rows of one maker cannot be matched by comparing
    // this text exactly.
    const char* atcType;
    const char* atcModel;
    // Repeated in each [fltsim.N] section, and independent of atcType: the AI_B190 row has "BEECH"
    // there and "Beechcraft" here.
    const char* uiManufacturer;
    const char* uiType;
    // Appears twice in the file, in the performance text of [General] and as cruise_speed under
    // [Reference Speeds]. Both come from this field, so they agree.
    int cruiseKnots;
    int rangeNm;
    int ceilingFeet;
    int maxGrossPounds;
    // Sets how many Engine.N lines TechnicalLines writes and how far out the outermost ones sit.
    int engines;
    Engine engine;
    // When false, the atc_heavy line is left out altogether rather than written as 0.
    bool heavy;
};

// Cruise speed in knots, range in nautical miles, service ceiling in feet,
// maximum gross weight in pounds, number of engines.
// clang-format off
constexpr ModelSpec kModels[] = {
    // folder                title stem                       sim              atc_type             atc_model           ui_manufacturer      ui_type              kts    nm     ft      lb  n engine     heavy
    // The simulator's own aircraft. The traffic file flies these titles.
    {"b737_400",             "Boeing 737-400",                "Boeing737-400", "Boeing",            "737-400",          "Boeing",            "737-400",          430, 2000, 37000, 150000, 2, Jet,       false},
    {"b747_400",             "Boeing 747-400",                "Boeing747-400", "Boeing",            "747-400",          "Boeing",            "747-400",          490, 7200, 45000, 875000, 4, Jet,       true},
    {"b777_300",             "Boeing 777-300",                "Boeing777-300", "Boeing",            "777-300",          "Boeing",            "777-300",          490, 6000, 43000, 660000, 2, Jet,       true},
    {"Airbus_A321",          "Airbus A321",                   "AirbusA321",    "Airbus",            "A321",             "Airbus",            "A321",             450, 2600, 39000, 196000, 2, Jet,       false},
    {"Bombardier_CRJ700",    "Bombardier CRJ700",             "CRJ700",        "Bombardier",        "CRJ700",           "Bombardier",        "CRJ700",           440, 1600, 41000,  75000, 2, Jet,       false},
    {"dash8_100",            "de Havilland Dash 8-100",       "Dash8-100",     "de Havilland",      "Dash 8-100",       "de Havilland",      "Dash 8-100",       270, 1000, 25000,  34500, 2, Turboprop, false},
    {"beech_king_air_350",   "Beech King Air 350",            "KingAir350",    "Beech",             "King Air 350",     "Beech",             "King Air 350",     300, 1800, 35000,  15000, 2, Turboprop, false},
    {"c208b",                "Cessna Caravan 208B",           "Caravan208B",   "Cessna",            "208B Caravan",     "Cessna",            "Caravan 208B",     170,  900, 25000,   8750, 1, Turboprop, false},
    {"Learjet45",            "Learjet 45",                    "Learjet45",     "Learjet",           "45",               "Learjet",           "45",               440, 1900, 51000,  20500, 2, Jet,       false},
    {"c172",                 "Cessna Skyhawk 172SP",          "Cessna172SP",   "Cessna",            "172SP",            "Cessna",            "Skyhawk 172SP",    120,  600, 14000,   2550, 1, Piston,    false},
    {"c182",                 "Cessna Skylane 182S",           "Cessna182S",    "Cessna",            "182S",             "Cessna",            "Skylane 182S",     140,  900, 18000,   3100, 1, Piston,    false},
    {"beech_baron_58",       "Beech Baron 58",                "BeechBaron58",  "Beech",             "Baron 58",         "Beech",             "Baron 58",         200, 1400, 20000,   5500, 2, Piston,    false},
    {"mooney_bravo",         "Mooney Bravo",                  "MooneyBravo",   "Mooney",            "Bravo",            "Mooney",            "Bravo",            190, 1000, 25000,   3368, 1, Piston,    false},

    // AI repaints in real colours; the packages name their models by ICAO type code as often as in words.
    {"AI_B744",              "Boeing 747-400",                "B744",          "BOEING",            "B744",             "Boeing",            "747-400",          490, 7200, 45000, 875000, 4, Jet,       true},
    {"AI_B772",              "Boeing 777-200ER",              "B772",          "Boeing",            "777-200ER",        "Boeing",            "777-200ER",        490, 7000, 43000, 656000, 2, Jet,       true},
    {"AI_B77W",              "Boeing 777-300ER",              "B77W",          "BOEING",            "B77W",             "Boeing",            "777-300ER",        490, 7300, 43000, 775000, 2, Jet,       true},
    {"AI_A343",              "Airbus A340-300",               "A343",          "AIRBUS",            "A343",             "Airbus",            "A340-300",         480, 7000, 41000, 606000, 4, Jet,       true},
    {"AI_A332",              "Airbus A330-200",               "A332",          "Airbus",            "A330-200",         "Airbus",            "A330-200",         470, 6500, 41000, 513000, 2, Jet,       true},
    {"AI_B763",              "Boeing 767-300ER",              "B763",          "Boeing",            "767-300ER",        "Boeing",            "767-300ER",        470, 5900, 43000, 412000, 2, Jet,       true},
    {"AI_MD11",              "McDonnell Douglas MD-11",       "MD11",          "McDonnell Douglas", "MD-11",            "McDonnell Douglas", "MD-11",            480, 6700, 43000, 630500, 3, Jet,       true},
    {"AI_B738",              "Boeing 737-800",                "B738",          "BOEING",            "B738",             "Boeing",            "737-800",          450, 2900, 41000, 174200, 2, Jet,       false},
    {"AI_B733",              "Boeing 737-300",                "B733",          "Boeing",            "737-300",          "Boeing",            "737-300",          430, 2200, 37000, 139500, 2, Jet,       false},
    {"AI_A320",              "Airbus A320",                   "A320",          "AIRBUS",            "A320",             "Airbus",            "A320",             450, 3000, 39000, 169800, 2, Jet,       false},
    {"AI_A319",              "Airbus A319",                   "A319",          "Airbus",            "A319",             "Airbus",            "A319",             450, 3700, 39000, 166400, 2, Jet,       false},
    {"AI_A321",              "Airbus A321-200",               "A321",          "AIRBUS",            "A321",             "Airbus",            "A321-200",         450, 3200, 39000, 206000, 2, Jet,       false},
    {"AI_B752",              "Boeing 757-200",                "B752",          "Boeing",            "757-200",          "Boeing",            "757-200",          460, 3900, 42000, 255000, 2, Jet,       false},
    {"AI_MD83",              "McDonnell Douglas MD-83",       "MD83",          "McDonnell Douglas", "MD-83",            "McDonnell Douglas", "MD-83",            440, 2500, 37000, 160000, 2, Jet,       false},
    {"AI_B712",              "Boeing 717-200",                "B712",          "BOEING",            "B712",             "Boeing",            "717-200",          430, 2000, 37000, 121000, 2, Jet,       false},
    {"AI_CRJ2",              "Bombardier CRJ200",             "CRJ2",          "Bombardier",        "CRJ200",           "Bombardier",        "CRJ200",           420, 1700, 41000,  53000, 2, Jet,       false},
    {"AI_CRJ9",              "Bombardier CRJ900",             "CRJ9",          "BOMBARDIER",        "CRJ9",             "Bombardier",        "CRJ900",           440, 1500, 41000,  84500, 2, Jet,       false},
    {"AI_E145",              "Embraer ERJ-145",               "E145",          "Embraer",           "ERJ-145",          "Embraer",           "ERJ-145",          420, 1500, 37000,  48500, 2, Jet,       false},
    {"AI_E170",              "Embraer 170",                   "E170",          "EMBRAER",           "E170",             "Embraer",           "170",              430, 2100, 41000,  82000, 2, Jet,       false},
    {"AI_E190",              "Embraer 190",                   "E190",          "EMBRAER",           "E190",             "Embraer",           "190",              440, 2400, 41000, 114000, 2, Jet,       false},
    {"AI_F100",              "Fokker 100",                    "F100",          "Fokker",            "100",              "Fokker",            "100",              410, 1300, 35000,  98000, 2, Jet,       false},
    {"AI_DH8D",              "Bombardier Dash 8 Q400",        "DH8D",          "Bombardier",        "Dash 8 Q400",      "Bombardier",        "Dash 8 Q400",      350, 1100, 27000,  64500, 2, Turboprop, false},
    {"AI_AT72",              "ATR 72-500",                    "AT75",          "ATR",               "72-500",           "ATR",               "72-500",           275,  900, 25000,  50000, 2, Turboprop, false},
    {"AI_SF34",              "Saab 340B",                     "SF34",          "Saab",              "340B",             "Saab",              "340B",             250,  900, 25000,  29000, 2, Turboprop, false},
    {"AI_B190",              "Beech 1900D",                   "B190",          "BEECH",             "B190",             "Beechcraft",        "1900D",            280,  700, 25000,  17120, 2, Turboprop, false},
    {"AI_DHC6",              "de Havilland DHC-6 Twin Otter", "DHC6",          "de Havilland",      "DHC-6 Twin Otter", "de Havilland",      "DHC-6 Twin Otter", 170,  700, 25000,  12500, 2, Turboprop, false},

    // Business and light aircraft.
    {"Cessna_Citation_X",    "Cessna Citation X",             "CitationX",     "Cessna",            "Citation X",       "Cessna",            "Citation X",       500, 3200, 51000,  36100, 2, Jet,       false},
    {"Gulfstream_GIV",       "Gulfstream G-IV",               "GIV",           "Gulfstream",        "G-IV",             "Gulfstream",        "G-IV",             460, 4200, 45000,  73200, 2, Jet,       false},
    {"Dassault_Falcon_2000", "Dassault Falcon 2000",          "Falcon2000",    "Dassault",          "Falcon 2000",      "Dassault",          "Falcon 2000",      460, 3000, 47000,  35800, 2, Jet,       false},
    {"Piper_PA28_Archer",    "Piper Cherokee Archer",         "PA28",          "Piper",             "PA-28-181",        "Piper",             "Cherokee Archer",  115,  500, 13000,   2550, 1, Piston,    false},
    {"Cirrus_SR22",          "Cirrus SR22",                   "SR22",          "Cirrus",            "SR22",             "Cirrus",            "SR22",             170, 1000, 17500,   3400, 1, Piston,    false},
    {"Beech_Bonanza_A36",    "Beech Bonanza A36",             "BonanzaA36",    "Beech",             "Bonanza A36",      "Beech",             "Bonanza A36",      170,  900, 18500,   3650, 1, Piston,    false},
};
// clang-format on

// What varies between the files besides the data: how the real ones differ.
enum Quirk : unsigned {
    // Without kGeneralFirst the [General] section follows the last [fltsim.N] section.
    kNone = 0,
    // The values are separate bits, so a row can join several with |, as Cirrus_SR22 does. A new
    // quirk needs the next free power of two.
    kGeneralFirst = 1,     // [General] before the [fltsim.N] sections
    kUpperCaseFile = 2,    // AIRCRAFT.CFG
    // The extra section is a copy of the model's first one, so a row with this flag needs at least
    // one livery or paint.
    kUntitledSection = 4,  // one more section, left without a title
    // Also copies the first section, and so needs one to exist. It raises the number of variations
    // but not the number of distinct titles.
    kRepeatedTitle = 8,    // one more section repeating the first title
    // Differs from an empty value: paints without an airline in other files still get the line
    // "atc_airline=". Rows with this flag list no airline codes, because the airline count is
    // taken from the sections and not from the written lines.
    kNoAirlineKey = 16,    // no atc_airline line at all (light aircraft)
};

// The paints of a model that carry no airline.
struct PaintSet {
    // Decides which of the two fields below PaintsOf reads; the other one is ignored.
    enum Kind { None, Stock, Named, Registrations } kind = None;
    int count = 0;           // Stock and Registrations
    const char* names = "";  // Named: separated by '|'
};
// Needs no initializer because every member has a default, which gives the kind None.
constexpr PaintSet kNoPaints;
// The stem alone ("Default" in the user interface), then "Paint1" ("Paint 1")
// up to "Paint<count>": the simulator's own aircraft.
constexpr PaintSet Stock(int count) {
    // The count leaves out the plain "Default" paint, so Stock(5) yields six sections and Stock(1)
    // yields two.
    return {PaintSet::Stock, count, ""};
}
// Paints whose name follows the stem in the title and stands alone in the
// user interface.
constexpr PaintSet Named(const char* names) {
    // Only the pointer is kept, so the text has to outlive the table; string literals do.
    return {PaintSet::Named, 0, names};
}
// Private aircraft, each paint titled by its registration.
constexpr PaintSet Registrations(int count) {
    // Here the count is the exact number of sections: Registrations(5) yields five.
    return {PaintSet::Registrations, count, ""};
}

// How each model's aircraft.cfg is written, row by row with kModels.
struct FileSpec {
    // Not used when writing, where the name comes from ModelSpec; it exists so that the
    // compile-time check can prove the two tables line up.
    const char* folder;
    unsigned quirks;
    PaintSet paints;
    // The order sets the section numbers, and the other paints continue after the liveries. In the
    // Gulfstream_GIV row, EJA and PTI become sections 0 and 1, and the two named paints become 2
    // and 3. Each code must be a key of the airline map, or the writer throws.
    const char* airlines;  // ICAO codes separated by blanks; a livery each
};

// clang-format off
constexpr FileSpec kFiles[] = {
    // folder                quirks                         paints without an airline                          liveries of airlines (ICAO)
    {"b737_400",             kNone,                         Stock(5),                                          ""},
    {"b747_400",             kNone,                         Stock(4),                                          ""},
    {"b777_300",             kNone,                         Stock(3),                                          ""},
    {"Airbus_A321",          kNone,                         Stock(3),                                          ""},
    {"Bombardier_CRJ700",    kGeneralFirst,                 Stock(3),                                          ""},
    {"dash8_100",            kNone,                         Stock(2),                                          ""},
    {"beech_king_air_350",   kNone,                         Stock(2),                                          ""},
    {"c208b",                kNone,                         Stock(1),                                          ""},
    {"Learjet45",            kNone,                         Stock(2),                                          ""},
    {"c172",                 kNone,                         Stock(3),                                          ""},
    {"c182",                 kNone,                         Stock(2),                                          ""},
    {"beech_baron_58",       kNone,                         Stock(2),                                          ""},
    {"mooney_bravo",         kGeneralFirst,                 Stock(1),                                          ""},
    {"AI_B744",              kNone,                         kNoPaints,                                         "BAW DLH QFA CCA JAL KAL CPA SIA UAL KLM AFR THA VIR AIC"},
    {"AI_B772",              kGeneralFirst,                 kNoPaints,                                         "AAL UAL DAL AFR BAW UAE AIC CSN ANA KLM SIA"},
    {"AI_B77W",              kNone,                         kNoPaints,                                         "UAE CPA AFR THY QTR ETD ACA JAL KAL"},
    {"AI_A343",              kNone,                         kNoPaints,                                         "DLH ACA IBE SWR SAA CES CPA THA AFR"},
    {"AI_A332",              kGeneralFirst,                 kNoPaints,                                         "QFA CCA THY AFL CES CSN DAL QTR ETD EIN"},
    {"AI_B763",              kNone,                         kNoPaints,                                         "DAL AAL UAL QFA ACA ANA JAL TAM AZA LAN"},
    {"AI_MD11",              kNone,                         kNoPaints,                                         "KLM FIN GEC WOA EIA"},
    {"AI_B738",              kNone,                         kNoPaints,                                         "AAL DAL UAL SWA RYR QFA VOZ WJA GLO THY AXB SEJ KLM AFL CHH CSN KAL"},
    {"AI_B733",              kGeneralFirst,                 kNoPaints,                                         "SWA USA AWE DLH BAW VRN CAW LOT CSA MAH"},
    {"AI_A320",              kRepeatedTitle,                kNoPaints,                                         "AFR DLH BAW EZY IBE AZA JBU UAL NWA VOI AMX IGO CES CCA ACA TAM JST AXM"},
    {"AI_A319",              kNone,                         kNoPaints,                                         "AWE NWA USA SWR AFR DLH BAW EZY ACA FFT NKS"},
    {"AI_A321",              kNone,                         kNoPaints,                                         "AAL USA AFR DLH BAW AZA IBE THY CSN TAP"},
    {"AI_B752",              kGeneralFirst,                 kNoPaints,                                         "DAL AAL UAL NWA CFG TOM BAW ICE"},
    {"AI_MD83",              kUntitledSection,              kNoPaints,                                         "AAL DAL SAS AZA IBE AUA AMX"},
    {"AI_B712",              kNone,                         kNoPaints,                                         "TRS HAL QFA MDW"},
    {"AI_CRJ2",              kNone,                         kNoPaints,                                         "SKW JZA CLH COM ASQ AWI ASH FLG"},
    {"AI_CRJ9",              kGeneralFirst,                 kNoPaints,                                         "ASH FLG CLH SKW ADH"},
    {"AI_E145",              kNone,                         kNoPaints,                                         "BTA EGF CHQ LOF BZH PTB SWU"},
    {"AI_E170",              kNone,                         kNoPaints,                                         "RPA TCF LOT SMX FIN"},
    {"AI_E190",              kNone,                         kNoPaints,                                         "JBU KLC ACA AMX LOT"},
    {"AI_F100",              kGeneralFirst,                 kNoPaints,                                         "KLC AUA TAM"},
    {"AI_DH8D",              kNone,                         kNoPaints,                                         "QXE BEE POE WIF JZA AUB"},
    {"AI_AT72",              kNone,                         kNoPaints,                                         "RLA KFR WON BKP CSA"},
    {"AI_SF34",              kGeneralFirst,                 kNoPaints,                                         "RXA MES CJC PEN SKX NTJ"},
    {"AI_B190",              kUpperCaseFile,                kNoPaints,                                         "GLA BLS PCO ASH"},
    {"AI_DHC6",              kNone,                         Named("Bush Red"),                                 "TGN MNA WIF"},
    {"Cessna_Citation_X",    kNone,                         Named("Corporate Blue|Executive Gold|White Star"), "EJA"},
    {"Gulfstream_GIV",       kGeneralFirst,                 Named("Corporate Blue|Executive Gold"),            "EJA PTI"},
    {"Dassault_Falcon_2000", kNone,                         Named("Corporate|Blue Line|Red Line"),             ""},
    {"Piper_PA28_Archer",    kNoAirlineKey,                 Registrations(5),                                  ""},
    {"Cirrus_SR22",          kNoAirlineKey | kGeneralFirst, Registrations(4),                                  ""},
    {"Beech_Bonanza_A36",    kNoAirlineKey,                 Registrations(3),                                  ""},
};
// clang-format on

constexpr bool FilesMatchModels() {
    // Comparing the sizes first keeps the loop below from reading past the end of a shorter
    // kFiles.
    if (std::size(kFiles) != std::size(kModels)) {
        return false;
    }
    for (size_t i = 0; i < std::size(kModels); ++i) {
        // The string_view makes this a comparison of characters; comparing the two const char*
        // values directly would compare addresses.
        if (std::string_view(kFiles[i].folder) != kModels[i].folder) {
            return false;
        }
    }
    return true;
}
// WriteAircraftFolder picks both rows with one index. A row added to, or moved in, just one table
// would give a model the paints of its neighbour, so the build stops here instead.
static_assert(FilesMatchModels(), "kFiles must list the folders of kModels in their order");

// The words of `text` between the separators; none for an empty text.
std::vector<std::string> SplitWords(std::string_view text, char separator) {
    // Adjacent separators produce an empty word, while a separator at the very end adds none:
    // "a||b" gives "a", "" and "b", but "a|" gives just "a". Keep single blanks between airline
    // codes, since an empty word would be looked up as a code.
    std::vector<std::string> words;
    while (!text.empty()) {
        const size_t end = text.find(separator);
        // For the last word `end` is npos, and substr then takes all the text that remains.
        words.emplace_back(text.substr(0, end));
        // The npos case is handled apart because npos + 1 wraps to 0: nothing would be removed and
        // the loop would never finish.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return words;
}

// A paint of a model without an airline: the text after the stem in the
// title ("" for the stem alone) and the name the user interface shows.
struct Paint {
    // Also the source of the texture name, which is this text in lower case.
    std::string suffix;
    std::string uiName;
};

// Turns the compact table entry into one Paint per section, in the order the sections will be
// numbered. Kind None gives an empty list, so the caller's loop simply does not run.
std::vector<Paint> PaintsOf(const PaintSet& set) {
    std::vector<Paint> paints;
    switch (set.kind) {
        case PaintSet::Stock:
            // The empty suffix leads to a title without a trailing blank and to the plain
            // "texture" folder.
            paints.push_back({"", "Default"});
            for (int i = 1; i <= set.count; ++i) {
                // The two spellings differ by a blank: the title ends in "Paint1" and the user
                // interface shows "Paint 1". The texture becomes "paint1".
                paints.push_back({"Paint" + std::to_string(i), "Paint " + std::to_string(i)});
            }
            break;
        case PaintSet::Named:
            for (const std::string& name : SplitWords(set.names, '|')) {
                paints.push_back({name, name});
            }
            break;
        case PaintSet::Registrations:
            // Just the number of entries matters here; both texts stay empty. The caller draws the
            // registrations, because that needs the random generator and the set of those already
            // used.
            paints.resize(static_cast<size_t>(set.count));
            break;
        case PaintSet::None:
            break;
    }
    return paints;
}

// The lines of one [fltsim.N] section; an empty title leaves the title line out.
struct Section {
    // Its length also decides whether the section is counted as a variation.
    std::string title;
    // Used in two places that must agree: the texture= line and the folder "texture.<name>". Empty
    // stands for the folder "texture".
    std::string texture;
    // Holds the callsign and not the airline's name; stays empty for paints without an airline.
    std::string airline;
    std::string atcId;
    // Filled for airline liveries only. For the other paints the line atc_flight_number= is
    // written with no value.
    std::string flightNumber;
    std::string uiVariation;
    std::string description;
};

// Produces the text of one section without touching the disk. Values of the model come from
// `spec`, values of the paint from `s`, and `file` is consulted just for the airline line.
// `number` is the N of the heading.
std::vector<std::string> SectionLines(const ModelSpec& spec, const FileSpec& file, int number,
                                      const Section& s) {
    std::vector<std::string> lines = {"[fltsim." + std::to_string(number) + "]"};
    if (!s.title.empty()) {
        lines.push_back("title=" + s.title);
    }
    // Wrapping the literal in std::string is needed because two const char* values cannot be
    // joined with +.
    lines.push_back(std::string("sim=") + spec.sim);
    // Left empty in every section, in keeping with the single plain "model" folder that the writer
    // creates for each aircraft.
    lines.push_back("model=");
    lines.push_back("panel=");
    lines.push_back("sound=");
    lines.push_back("texture=" + s.texture);
    // Tests the flag and not the value, so a paint without an airline still gets an empty
    // atc_airline= line in files that lack the flag.
    if (!(file.quirks & kNoAirlineKey)) {
        lines.push_back("atc_airline=" + s.airline);
    }
    lines.push_back("atc_id=" + s.atcId);
    lines.push_back("atc_flight_number=" + s.flightNumber);
    if (spec.heavy) {
        lines.push_back("atc_heavy=1");
    }
    lines.push_back(std::string("ui_manufacturer=") + spec.uiManufacturer);
    lines.push_back(std::string("ui_type=") + spec.uiType);
    lines.push_back("ui_variation=" + s.uiVariation);
    lines.push_back("description=" + s.description);
    // A blank line sets the section off from whatever follows, be it another section or [General].
    lines.push_back("");
    return lines;
}

// Builds the section that appears once per file. It ends with a blank line, so it can stand before
// or after the [fltsim.N] sections without further care.
std::vector<std::string> GeneralLines(const ModelSpec& spec) {
    const std::string cruise = std::to_string(spec.cruiseKnots);
    // The doubled backslashes put a backslash and the letter n into the file, not a line break, so
    // performance stays on one line. For c172 it reads "Cruise Speed\n120 kts\nRange\n600
    // nm\nService Ceiling\n14000 ft".
    return {
        "[General]",
        std::string("atc_type=") + spec.atcType,
        std::string("atc_model=") + spec.atcModel,
        "editable=1",
        "performance=Cruise Speed\\n" + cruise + " kts\\nRange\\n" + std::to_string(spec.rangeNm) +
            " nm\\nService Ceiling\\n" + std::to_string(spec.ceilingFeet) + " ft",
        "Category=airplane",
        "",
    };
}

std::vector<std::string> TechnicalLines(const ModelSpec& spec) {
    // These sections close the file whatever the quirks are. The engine type is written as the
    // number behind the enumerator, so a turboprop gives "engine_type = 5".
    std::vector<std::string> lines = {
        "[WEIGHT_AND_BALANCE]",
        "max_gross_weight = " + std::to_string(spec.maxGrossPounds),
        "",
        "[GeneralEngineData]",
        "engine_type = " + std::to_string(static_cast<int>(spec.engine)),
    };
    // The positions are symmetrical about zero and 12 feet apart. One engine gives 0, two give -6
    // and 6, three give -12, 0 and 12, and four give -18, -6, 6 and 18.
    for (int i = 0; i < spec.engines; ++i) {
        // Spread evenly across the wing, in feet from the centre line.
        const int lateral = (2 * i - (spec.engines - 1)) * 6;
        // The position is an integer, so the ".0" is added as text to make it read as a decimal:
        // the first of two engines becomes "Engine.0 = 0.0, -6.0, 0.0".
        lines.push_back("Engine." + std::to_string(i) + " = 0.0, " + std::to_string(lateral) +
                        ".0, 0.0");
    }
    lines.push_back("");
    lines.push_back("[Reference Speeds]");
    // The remark after the number is part of the written file, so whoever reads the value has to
    // stop at the end of the digits.
    lines.push_back("cruise_speed = " + std::to_string(spec.cruiseKnots) +
                    "    //Aircraft design cruise speed in knots");
    lines.push_back("");
    return lines;
}

}  // namespace

// Works through the models one at a time: collect the sections, lay out the lines, create the
// texture folders, write the file, add to the counts. Each model is written before the next is
// begun, so an exception for a missing airline leaves the earlier models on disk.
AircraftFolderCounts WriteAircraftFolder(
    const fs::path& aircraftFolder,
    const std::map<std::string, const SampleAirline*>& airlinesByIcao) {
    // The seed is fixed, and registrations and flight numbers are both drawn from this one
    // generator. Adding a row or a code, or reordering the draws, can therefore change the values
    // of everything after it.
    SampleRandom random(0xA1C0FF1CE5ull);
    AircraftFolderCounts counts;
    // Kept across all models, unlike the set of titles below, so an airline that flies several
    // types is counted once.
    std::set<std::string> airlines;
    // Also spans all models, so that a registration is unique in the whole aircraft folder and not
    // just within one file.
    std::set<std::string> usedRegistrations;
    // Captures by reference, so every call advances the same generator and works with the same set
    // of used registrations.
    auto registration = [&](const std::string& country, const std::string& hint) {
        return MakeUniqueRegistration(country, hint, random, usedRegistrations);
    };

    for (size_t m = 0; m < std::size(kModels); ++m) {
        const ModelSpec& spec = kModels[m];
        const FileSpec& file = kFiles[m];
        const fs::path folder = aircraftFolder / spec.folder;
        // The position in this vector becomes the section number, so the order of the push_back
        // calls below is the order in the file.
        std::vector<Section> sections;
        for (const std::string& code : SplitWords(file.airlines, ' ')) {
            auto found = airlinesByIcao.find(code);
            // The message names both the code and the folder that asked for it, which points
            // straight at the kFiles row to correct or the airline to add.
            if (found == airlinesByIcao.end()) {
                throw std::runtime_error("the airline data have no airline " + code +
                                         " (needed by " + spec.folder + ")");
            }
            // The map holds pointers that are followed without a check, so its entries must not be
            // null and must stay valid during the call.
            const SampleAirline& airline = *found->second;
            // The name goes into the title, the variation and the description, where a blank left
            // at its end would show up before the full stop.
            const std::string name = std::string(TrimAsciiWhitespace(airline.name));
            // A callsign is stored as the scan will read it back: values are
            // trimmed there, so a trailing blank in the data could never match.
            const std::string callsign = std::string(TrimAsciiWhitespace(airline.callsign));
            // The values follow the field order of Section, so a new field there must be placed to
            // match. A braced list is evaluated from left to right, which means the registration
            // is drawn before the flight number. An airline whose icao is BAW gets the texture
            // "baw" and so the folder "texture.baw".
            sections.push_back({std::string(spec.titleStem) + " " + name,
                                ToLowerAscii(airline.icao), callsign,
                                registration(airline.country, airline.icao),
                                std::to_string(random.Between(10, 9899)), name,
                                std::string(spec.titleStem) + " in the colours of " + name + "."});
        }
        // Counts from 1 and covers only the paints of this loop, not the liveries before them, so
        // it is not the section number. It is used to name the textures of registration paints.
        int paintNumber = 0;
        for (const auto& [suffix, uiName] : PaintsOf(file.paints)) {
            ++paintNumber;
            Section s;
            // The registration has to be drawn first here, because the title and the variation are
            // both made from it; the suffix and name from PaintsOf are empty for this kind.
            if (file.paints.kind == PaintSet::Registrations) {
                s.atcId = registration("United States", "K");
                s.title = std::string(spec.titleStem) + " " + s.atcId;
                s.uiVariation = s.atcId;
                // A plain number is enough, as textures need to differ only within one aircraft:
                // the first paint uses "1" and the folder "texture.1".
                s.texture = std::to_string(paintNumber);
            } else {
                // With no suffix the stem stands alone; joining the two regardless would leave a
                // blank at the end of the title.
                s.title =
                    suffix.empty() ? spec.titleStem : std::string(spec.titleStem) + " " + suffix;
                s.uiVariation = uiName;
                // Blanks are kept, so "Bush Red" becomes "bush red" and the folder "texture.bush
                // red".
                s.texture = ToLowerAscii(suffix);
                s.atcId = registration("United States", "K");
            }
            // Comes after both branches because it needs uiVariation, which each of them sets.
            s.description = std::string(spec.titleStem) + ", " + s.uiVariation + " paint scheme.";
            sections.push_back(s);
        }
        // In the AI_A320 row the 18 liveries take numbers 0 to 17 and the copy becomes
        // [fltsim.18]. It keeps the registration and flight number of the original, as nothing new
        // is drawn for it.
        if (file.quirks & kRepeatedTitle) {
            // A newer paint that was given the old paint's title: the scan keeps the first.
            Section again = sections.front();
            // The changed name gives the copy a texture folder of its own; otherwise both sections
            // would point to the same one.
            again.texture += "_2018";
            again.uiVariation += " (new colours)";
            sections.push_back(again);
        }
        // In the AI_MD83 row the seven liveries are followed by this one as [fltsim.7].
        if (file.quirks & kUntitledSection) {
            // Half-finished: textures copied, the title not yet written.
            Section untitled = sections.front();
            // An empty title does two things: SectionLines leaves the line out, and the length
            // test below keeps the section and its airline out of the counts.
            untitled.title.clear();
            untitled.texture += "_wip";
            sections.push_back(untitled);
        }

        std::vector<std::string> lines = {
            "; " + std::string(spec.titleStem) + " - aircraft configuration",
            "; Variations: one [fltsim.N] section per paint",
            "",
        };
        // The comparison is exact in case, which matters for "Airbus_A321": its second letter is a
        // small i, so it is not taken for an AI package.
        if (spec.folder[0] == 'A' && spec.folder[1] == 'I') {
            // Goes in as the second line, and starts with // where the lines around it start with
            // a semicolon, so the file mixes both comment styles.
            lines.insert(lines.begin() + 1, "// AI traffic package, repaints by the AI community");
        }
        const std::vector<std::string> general = GeneralLines(spec);
        // This test and its opposite after the sections exclude each other, so [General] is
        // written exactly once.
        if (file.quirks & kGeneralFirst) {
            lines.insert(lines.end(), general.begin(), general.end());
        }
        // Starts afresh for each model, so the same title in two different folders counts twice in
        // distinctTitles.
        std::set<std::string> titles;
        // Numbers run from 0 without gaps, and an untitled section takes up a number like any
        // other.
        for (size_t i = 0; i < sections.size(); ++i) {
            const std::vector<std::string> section =
                SectionLines(spec, file, static_cast<int>(i), sections[i]);
            lines.insert(lines.end(), section.begin(), section.end());
            // Sections that fail this test are still written and still get a texture folder; they
            // are just not counted.
            if (sections[i].title.size() >= 2) {
                // Counts a repeated title again, whereas the set below holds it once. This is how
                // the two totals come to differ.
                ++counts.variations;
                titles.insert(sections[i].title);
                if (!sections[i].airline.empty()) {
                    airlines.insert(sections[i].airline);
                }
            }
            // Creates the missing parents as well, so the model's own folder comes into being
            // here. A folder that already exists is no error, so the writer can run again over the
            // same place.
            fs::create_directories(folder / (sections[i].texture.empty()
                                                 ? std::string("texture")
                                                 : "texture." + sections[i].texture));
        }
        if (!(file.quirks & kGeneralFirst)) {
            lines.insert(lines.end(), general.begin(), general.end());
        }
        const std::vector<std::string> technical = TechnicalLines(spec);
        lines.insert(lines.end(), technical.begin(), technical.end());

        fs::create_directories(folder / "model");
        // The inner parentheses are needed because / binds more tightly than ?:. The quirk changes
        // just the name of the file, not its contents.
        WriteFileBytes(folder / ((file.quirks & kUpperCaseFile) ? "AIRCRAFT.CFG" : "aircraft.cfg"),
                       CrLfLines(lines));
        ++counts.models;
        // Added up per folder, after the set has merged the repeats within it.
        counts.distinctTitles += static_cast<int>(titles.size());
    }

    // A folder whose configuration was renamed away: the scan must pass it by.
    const fs::path retired = aircraftFolder / "b737_400_old";
    // The contents are an ordinary configuration; only the file name keeps the folder from
    // counting as a model. Its title is therefore added to none of the title counts.
    WriteFileBytes(retired / "aircraft.cfg.bak",
                   CrLfLines({"[fltsim.0]", "title=Boeing 737-400 Old Paint", "sim=Boeing737-400",
                              "", "[General]", "atc_type=Boeing", "atc_model=737-400"}));
    fs::create_directories(retired / "texture");
    // Matches the one folder written just above. Another folder without an aircraft.cfg would need
    // its own increment.
    ++counts.foldersWithout;

    // The set holds callsigns, so two airlines sharing one callsign would count as one.
    counts.airlines = static_cast<int>(airlines.size());

    // The simulator's list of callsigns as it comes out of the box.
    WriteFileBytes(
        aircraftFolder / "airlines.cfg",
        CrLfLines({"AEROFLOT",  "AIR CANADA", "AIR CHINA", "AIRFRANS",  "ALITALIA",  "ALL NIPPON",
                   "AMERICAN",  "CATHAY",     "DELTA",     "IBERIA",    "JAPANAIR",  "KLM",
                   "KOREANAIR", "LUFTHANSA",  "QANTAS",    "SINGAPORE", "SOUTHWEST", "SPEEDBIRD",
                   "SWISS",     "UNITED",     "VIRGIN"}));
    return counts;
}

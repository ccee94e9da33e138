/*
 * Makes up aircraft registrations from a table of national prefixes and patterns. MakeRegistration
 * finds the country's row and lets FillPattern draw the rest, and MakeUniqueRegistration repeats
 * that until the result is new to the caller's set. All chance comes from the SampleRandom passed
 * in, so the same state and the same set give the same registration.
 */
#include "tools/make_sample_sim/sample_registration.h"

#include <cstring>

namespace {

// How a country writes its registrations: the prefix, then letters ('A') or
// digits ('9') in the pattern.
struct RegistrationStyle {
    // Compared byte for byte with the country name of the airport data, accents and capitals
    // included; a different spelling falls through to the ICAO prefix.
    const char* country;
    // Copied as it stands, with its hyphen if there is one and any fixed letters: "C-F" with "AAA"
    // gives the likes of C-FABC, "JA" with "9999" the likes of JA8391.
    const char* prefix;
    // The length also limits how many registrations a country has: "999" allows 900 of them, since
    // the first digit is not 0, and "AA" allows 26 * 26 = 676.
    const char* pattern;
};

// Searched from the top, and the first equal name wins, so a second row for a country would never
// be reached. Some countries share a prefix and a pattern, such as Denmark and Greenland, so
// uniqueness has to be kept across countries and not within one.
constexpr RegistrationStyle kStyles[] = {
    {"Afghanistan", "YA-", "AAA"},
    {"Algeria", "7T-", "AAA"},
    {"Angola", "D2-", "AAA"},
    {"Argentina", "LV-", "AAA"},
    {"Armenia", "EK-", "99999"},
    {"Australia", "VH-", "AAA"},
    {"Austria", "OE-", "AAA"},
    {"Azerbaijan", "4K-", "AAA"},
    {"Bahamas", "C6-", "AAA"},
    {"Bahrain", "A9C-", "AA"},
    {"Bangladesh", "S2-", "AAA"},
    {"Belarus", "EW-", "99999"},
    {"Belgium", "OO-", "AAA"},
    {"Bhutan", "A5-", "AAA"},
    {"Bolivia", "CP-", "9999"},
    {"Botswana", "A2-", "AAA"},
    {"Brazil", "PR-", "AAA"},
    {"Brunei", "V8-", "AAA"},
    {"Bulgaria", "LZ-", "AAA"},
    {"Cambodia", "XU-", "999"},
    {"Cameroon", "TJ-", "AAA"},
    {"Canada", "C-F", "AAA"},
    {"Cape Verde", "D4-", "AAA"},
    {"Chad", "TT-", "AAA"},
    {"Chile", "CC-", "AAA"},
    {"China", "B-", "9999"},
    {"Colombia", "HK-", "9999"},
    {"Costa Rica", "TI-", "AAA"},
    {"Croatia", "9A-", "AAA"},
    {"Cuba", "CU-T", "9999"},
    {"Cyprus", "5B-", "AAA"},
    {"Czech Republic", "OK-", "AAA"},
    {"Côte d'Ivoire", "TU-", "AAA"},
    {"Democratic Republic of the Congo", "9Q-", "AAA"},
    {"Denmark", "OY-", "AAA"},
    {"Dominican Republic", "HI", "999"},
    {"Ecuador", "HC-", "AAA"},
    {"Egypt", "SU-", "AAA"},
    {"El Salvador", "YS-", "999"},
    {"Estonia", "ES-", "AAA"},
    {"Ethiopia", "ET-", "AAA"},
    {"Fiji", "DQ-", "AAA"},
    {"Finland", "OH-", "AAA"},
    {"France", "F-", "AAAA"},
    {"French Polynesia", "F-O", "AAA"},
    {"Gabon", "TR-", "AAA"},
    {"Georgia", "4L-", "AAA"},
    {"Germany", "D-", "AAAA"},
    {"Ghana", "9G-", "AAA"},
    {"Greece", "SX-", "AAA"},
    {"Greenland", "OY-", "AAA"},
    {"Guatemala", "TG-", "AAA"},
    {"Haiti", "HH-", "AAA"},
    {"Honduras", "HR-", "AAA"},
    {"Hong Kong", "B-H", "AA"},
    {"Hungary", "HA-", "AAA"},
    {"Iceland", "TF-", "AAA"},
    {"India", "VT-", "AAA"},
    {"Indonesia", "PK-", "AAA"},
    {"Iran", "EP-", "AAA"},
    {"Iraq", "YI-", "AAA"},
    {"Ireland", "EI-", "AAA"},
    {"Israel", "4X-", "AAA"},
    {"Italy", "I-", "AAAA"},
    {"Jamaica", "6Y-", "AAA"},
    {"Japan", "JA", "9999"},
    {"Jordan", "JY-", "AAA"},
    {"Kazakhstan", "UP-", "AAA"},
    {"Kenya", "5Y-", "AAA"},
    {"Kuwait", "9K-", "AAA"},
    {"Kyrgyzstan", "EX-", "99999"},
    {"Laos", "RDPL-", "99999"},
    {"Latvia", "YL-", "AAA"},
    {"Lebanon", "OD-", "AAA"},
    {"Libya", "5A-", "AAA"},
    {"Lithuania", "LY-", "AAA"},
    {"Luxembourg", "LX-", "AAA"},
    {"Madagascar", "5R-", "AAA"},
    {"Malawi", "7Q-", "AAA"},
    {"Malaysia", "9M-", "AAA"},
    {"Maldives", "8Q-", "AAA"},
    {"Mali", "TZ-", "AAA"},
    {"Malta", "9H-", "AAA"},
    {"Mauritius", "3B-", "AAA"},
    {"Mexico", "XA-", "AAA"},
    {"Moldova", "ER-", "AAA"},
    {"Mongolia", "JU-", "9999"},
    {"Morocco", "CN-", "AAA"},
    {"Mozambique", "C9-", "AAA"},
    {"Myanmar", "XY-", "AAA"},
    {"Namibia", "V5-", "AAA"},
    {"Nepal", "9N-", "AAA"},
    {"Netherlands", "PH-", "AAA"},
    {"New Caledonia", "F-O", "AAA"},
    {"New Zealand", "ZK-", "AAA"},
    {"Nicaragua", "YN-", "AAA"},
    {"Niger", "5U-", "AAA"},
    {"Nigeria", "5N-", "AAA"},
    {"Norway", "LN-", "AAA"},
    {"Oman", "A4O-", "AA"},
    {"Pakistan", "AP-", "AAA"},
    {"Panama", "HP-", "9999"},
    {"Papua New Guinea", "P2-", "AAA"},
    {"Paraguay", "ZP-", "AAA"},
    {"Peru", "OB-", "9999"},
    {"Philippines", "RP-C", "9999"},
    {"Poland", "SP-", "AAA"},
    {"Portugal", "CS-", "AAA"},
    {"Puerto Rico", "N", "999AA"},
    {"Qatar", "A7-", "AAA"},
    {"Republic of the Congo", "TN-", "AAA"},
    {"Romania", "YR-", "AAA"},
    {"Russia", "RA-", "99999"},
    {"Rwanda", "9XR-", "AA"},
    {"Saudi Arabia", "HZ-", "AAA"},
    {"Senegal", "6V-", "AAA"},
    {"Serbia", "YU-", "AAA"},
    {"Seychelles", "S7-", "AAA"},
    {"Singapore", "9V-", "AAA"},
    {"Slovakia", "OM-", "AAA"},
    {"Slovenia", "S5-", "AAA"},
    {"Solomon Islands", "H4-", "AAA"},
    {"South Africa", "ZS-", "AAA"},
    {"South Korea", "HL", "9999"},
    {"Spain", "EC-", "AAA"},
    {"Sri Lanka", "4R-", "AAA"},
    {"Sudan", "ST-", "AAA"},
    {"Sweden", "SE-", "AAA"},
    {"Switzerland", "HB-", "AAA"},
    {"Syria", "YK-", "AAA"},
    {"Taiwan", "B-", "99999"},
    {"Tajikistan", "EY-", "99999"},
    {"Tanzania", "5H-", "AAA"},
    {"Thailand", "HS-", "AAA"},
    {"Trinidad and Tobago", "9Y-", "AAA"},
    {"Tunisia", "TS-", "AAA"},
    {"Turkey", "TC-", "AAA"},
    {"Turkmenistan", "EZ-", "A999"},
    {"Uganda", "5X-", "AAA"},
    {"Ukraine", "UR-", "AAA"},
    {"United Arab Emirates", "A6-", "AAA"},
    {"United Kingdom", "G-", "AAAA"},
    {"United States", "N", "999AA"},
    {"Uruguay", "CX-", "AAA"},
    {"Uzbekistan", "UK", "99999"},
    {"Venezuela", "YV", "9999"},
    {"Vietnam", "VN-A", "999"},
    {"Yemen", "7O-", "AAA"},
    {"Zambia", "9J-", "AAA"},
    {"Zimbabwe", "Z-", "AAA"},
};

// Each '9' becomes a digit and any other character a letter from A to Z. Only a digit in first
// place avoids zero: "999AA" runs from 100AA to 999ZZ, while "A999" may give B045.
std::string FillPattern(const char* pattern, SampleRandom& random) {
    std::string out;
    for (const char* p = pattern; *p; ++p) {
        if (*p == '9') {
            // A registration never starts its number with a zero.
            out +=
                static_cast<char>((out.empty() ? '1' : '0') + random.Below(out.empty() ? 9 : 10));
        } else {
            out += static_cast<char>('A' + random.Below(26));
        }
    }
    return out;
}

}  // namespace

std::string MakeRegistration(const std::string& country, const std::string& icaoHint,
                             SampleRandom& random) {
    for (const RegistrationStyle& style : kStyles) {
        if (country == style.country) {
            return style.prefix + FillPattern(style.pattern, random);
        }
    }
    // An id shorter than two characters gives "XX", so a missing hint still yields a registration;
    // a hint of "ZZAB" gives ZZ- and three letters.
    std::string prefix = icaoHint.size() >= 2 ? icaoHint.substr(0, 2) : "XX";
    return prefix + "-" + FillPattern("AAA", random);
}

// Pass the same `used` for all countries, because different rows of the table can produce the same
// text.
std::string MakeUniqueRegistration(const std::string& country, const std::string& icaoHint,
                                   SampleRandom& random, std::set<std::string>& used) {
    for (int attempt = 0;; ++attempt) {
        std::string made = MakeRegistration(country, icaoHint, random);
        // The first ten attempts add nothing, the next ten one letter, the ten after that two, and
        // so on. With all 900 numbers of "HI" taken, the eleventh attempt makes something like
        // HI417K. The letters go on the end, so the national prefix stays in place.
        for (int extra = 0; extra < attempt / 10; ++extra) {
            made += static_cast<char>('A' + random.Below(26));
        }
        // insert both tests and records the registration, so a returned one is already reserved.
        if (used.insert(made).second) {
            return made;
        }
    }
}

/*
 * Makes up the simulator's AI traffic as three texts: aircraft, flight plans and the airports
 * those plans visit. For each plan MakeSampleTraffic draws an aircraft type and a home, lets
 * Planner and BuildLoop find a round trip within the type's range, then times the legs, chooses a
 * repeat period and writes one line. RulesOf supplies the habits of each role and kTypes the
 * figures of each aircraft. All draws come from one generator with a fixed seed, so adding,
 * removing or reordering a draw changes every plan after it.
 */
#include "tools/make_sample_sim/sample_traffic.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <stdexcept>

#include "tools/make_sample_sim/sample_files.h"
#include "tools/make_sample_sim/sample_random.h"
#include "tools/make_sample_sim/sample_registration.h"

namespace {

constexpr double kEarthRadiusNm = 3440.065;
constexpr double kPi = 3.14159265358979323846;
constexpr int kWeekHours = 168;

enum class Role { Heavy, Narrow, Regional, Turboprop, Business, Light };

// How an operator of a kind of aircraft plans its days.
struct RoleRules {
    Role role;
    // Applies to the home and to every stop alike.
    enum Airports { Any, LargeOnly, MediumOnly } airports;
    // Chance that the stops are looked for in the home country first; a hop that finds none there
    // may still go abroad.
    int domesticPercent;
    // The first weight stands for 2 legs, so the drawn index plus 2 is the number of legs.
    std::vector<int> legWeights;  // for 2, 3, 4, 5 and 6 legs
    int hubPercent;               // loops of an even count that return home between legs
    std::vector<std::pair<int, int>> periods;  // hours (168 for a week) and weight
    // The minimum is also kept free after the last arrival, before the plan repeats.
    int turnMinutesMin, turnMinutesMax;
    // Percentages from min to max in whole steps: 20, 100 and 10 allow 20, 30 and so on up to 100.
    // The step divides, so it must not be 0.
    int activityMin, activityMax, activityStep;
    int overheadMinutes;                       // taxi, climb and approach beyond the cruise
    int firstDepartureMin, firstDepartureMax;  // local time, minutes after midnight
    // Without them each leg is written with flight number 0.
    bool flightNumbers;
};

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference. A role missing from it throws.
const RoleRules& RulesOf(Role role) {
    using enum Role;
    using enum RoleRules::Airports;
    // clang-format off
    static const RoleRules kRules[] = {
        //          airports    domestic  legs                  hub  periods                                          turn minutes       activity %  overhead  first departure       flight
        //                             %    2   3   4   5   6     %  (hours, weight)                                  min      max   min  max  step   minutes  from         to       numbers
        {Heavy,     LargeOnly,        15, {70,  0, 30,  0,  0}, 100, {{kWeekHours, 1}},                                90,     180,  100, 100,    1,       30, 7 * 60,      23 * 60, true},
        {Narrow,    Any,              70, {30, 15, 30, 10, 15},  50, {{24, 65}, {kWeekHours, 35}},                     35,      60,  100, 100,    1,       25, 5 * 60 + 30, 10 * 60, true},
        {Regional,  Any,              85, {25, 15, 30, 10, 20},  60, {{24, 80}, {kWeekHours, 20}},                     25,      45,  100, 100,    1,       20, 5 * 60 + 30, 9 * 60,  true},
        {Turboprop, Any,              90, {30, 15, 30, 10, 15},  50, {{24, 50}, {12, 30}, {kWeekHours, 20}},           20,      40,   75, 100,   25,       15, 6 * 60,      9 * 60,  true},
        {Business,  Any,              60, {60, 20, 20,  0,  0},  30, {{kWeekHours, 1}},                               120, 30 * 60,   20, 100,   10,       20, 7 * 60,      18 * 60, false},
        {Light,     MediumOnly,       97, {50, 30, 20,  0,  0},  40, {{24, 40}, {12, 20}, {8, 20}, {6, 10}, {4, 10}},  20,      90,   10,  60,   10,       10, 8 * 60,      16 * 60, false},
    };
    // clang-format on
    for (const RoleRules& rules : kRules) {
        if (rules.role == role) {
            return rules;
        }
    }
    throw std::logic_error("a role without rules");
}

// The simulator's own traffic aircraft: each title with its paints
// ("Boeing 737-400", "Boeing 737-400 Paint1", ...).
struct TrafficType {
    const char* stem;
    // Paints beyond the plain title: 4 gives five titles.
    int paints;
    int cruiseKnots;
    Role role;
    int weight;  // share of the plans, in percent
    // Limits for each leg of a loop, the way home included.
    int minHopNm, maxHopNm;
    int minLevel, maxLevel;  // hundreds of feet
    int vfrPercent;
};

// The order fixes the AC# numbers, because titles are numbered as they are listed: the first type
// takes 1 to 5, the second 6 to 9, the third starts at 10. A new row in the middle renumbers
// everything after it.
constexpr TrafficType kTypes[] = {
    {"Boeing 747-400", 4, 490, Role::Heavy, 5, 1500, 6500, 310, 410, 0},
    {"Boeing 777-300", 3, 490, Role::Heavy, 5, 1200, 5500, 310, 410, 0},
    {"Boeing 737-400", 5, 430, Role::Narrow, 20, 150, 1600, 240, 370, 0},
    {"Airbus A321", 3, 450, Role::Narrow, 15, 200, 2200, 240, 390, 0},
    {"Bombardier CRJ700", 3, 440, Role::Regional, 15, 100, 1000, 240, 370, 0},
    {"de Havilland Dash 8-100", 2, 270, Role::Turboprop, 7, 60, 450, 130, 250, 0},
    {"Beech King Air 350", 2, 300, Role::Turboprop, 5, 80, 900, 150, 310, 0},
    {"Cessna Caravan 208B", 1, 170, Role::Turboprop, 3, 30, 300, 60, 120, 40},
    {"Learjet 45", 2, 440, Role::Business, 7, 250, 1800, 330, 450, 0},
    {"Cessna Skyhawk 172SP", 3, 120, Role::Light, 8, 20, 150, 30, 95, 80},
    {"Cessna Skylane 182S", 2, 140, Role::Light, 5, 25, 250, 40, 120, 80},
    {"Beech Baron 58", 2, 200, Role::Light, 3, 50, 500, 50, 160, 40},
    {"Mooney Bravo", 1, 190, Role::Light, 2, 50, 500, 50, 160, 40},
};

// A place on a sphere of radius 1, so the dot product of two of them is the cosine of the angle
// between them.
struct Point {
    double x, y, z;
};

Point UnitVector(double latitude, double longitude) {
    const double lat = latitude * kPi / 180;
    const double lon = longitude * kPi / 180;
    return {std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)};
}

double Dot(const Point& a, const Point& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

double DistanceNm(const Point& a, const Point& b) {
    // Rounding can push the dot product of two nearly equal points just above 1, where acos gives
    // NaN; the clamp prevents that. Points a quarter of the globe apart have a dot product of 0
    // and come out at about 5404 miles.
    return std::acos(std::clamp(Dot(a, b), -1.0, 1.0)) * kEarthRadiusNm;
}

// The initial great-circle course from a to b, in degrees from 0 to 360.
double CourseDegrees(const SampleAirport& a, const SampleAirport& b) {
    const double lat1 = a.latitude * kPi / 180;
    const double lat2 = b.latitude * kPi / 180;
    const double dLon = (b.longitude - a.longitude) * kPi / 180;
    const double y = std::sin(dLon) * std::cos(lat2);
    const double x =
        std::cos(lat1) * std::sin(lat2) - std::sin(lat1) * std::cos(lat2) * std::cos(dLon);
    const double course = std::atan2(y, x) * 180 / kPi;
    // atan2 gives -180 to 180, so due west arrives as -90 and becomes 270.
    return course < 0 ? course + 360 : course;
}

// 0 to 99 as two digits.
std::string TwoDigits(int value) {
    return {static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
}

// A time of the period: hh:mm, with d/ in front under a week.
std::string TimeText(int minutes, int periodHours) {
    const int period = periodHours * 60;
    // Start times can be negative once the UTC offset is taken off, and % keeps the sign, so the
    // period is added before the second %. In a 24-hour period -300 becomes 1140, which is 19:00;
    // in a week -480 becomes 9600, which is 6/16:00.
    minutes = ((minutes % period) + period) % period;
    std::string text;
    if (periodHours == kWeekHours) {
        text = std::to_string(minutes / 1440) + "/";
        minutes %= 1440;
    }
    return text + TwoDigits(minutes / 60) + ":" + TwoDigits(minutes % 60);
}

std::string PeriodText(int hours) {
    if (hours == kWeekHours) {
        return "WEEK";
    }
    // The 24-hour period is spelt with a small r, unlike the others, such as 12HR.
    return hours == 24 ? "24Hr" : std::to_string(hours) + "HR";
}

int RoundToFive(double minutes) {
    // The parameter is a double so that the division keeps its fraction: 88 / 5 is 17.6, rounds to
    // 18 and gives 90.
    return static_cast<int>(std::lround(minutes / 5)) * 5;
}

// The cruise level of a leg: low for short hops, and by the semicircle rule
// an odd thousand of feet eastbound and an even one westbound (plus 500 feet
// under visual rules).
int CruiseLevel(const TrafficType& type, bool vfr, double distanceNm, double course,
                SampleRandom& random) {
    // The ceiling rises evenly from minLevel to maxLevel over this distance and stays there beyond
    // it. A Boeing 737-400 (240 to 370) on a hop of 150 miles gets 240 + 130 * 0.5 = 305.
    const int rampNm = type.role == Role::Light ? 150 : 300;
    const double cap =
        type.minLevel + (type.maxLevel - type.minLevel) * std::min(1.0, distanceNm / rampNm);
    const bool east = course < 180;
    // Levels are in hundreds of feet, so 20 is two thousand feet and the remainder decides odd or
    // even: 10 gives 290 or 310 eastbound, 0 gives 300 westbound, and 15 and 5 add the 500 feet of
    // visual flights.
    const int remainder = vfr ? (east ? 15 : 5) : (east ? 10 : 0);
    int level = static_cast<int>(cap) / 20 * 20 + remainder;
    // Adding the remainder can overshoot the ceiling: with 305 eastbound, 300 + 10 = 310 goes down
    // to 290. Steps of 20 keep the level odd or even as it was.
    while (level > cap && level >= 20) {
        level -= 20;
    }
    // Some variety: three in ten fly one step lower, but only where that stays at or above
    // minLevel.
    if (level >= type.minLevel + 20 && random.Percent(30)) {
        level -= 20;
    }
    // Keeps a level of 0 or less out of the plan; westbound under instrument rules the lowest is
    // 20.
    return std::max(level, remainder == 0 ? 20 : remainder);
}

// Answers which airports lie within reach of another. The constructor sorts the airports into
// pools by size and by country, and Pick draws from one pool. Airports are passed around as
// indexes into the caller's vector, which is held by reference and must outlive the planner
// unchanged.
class Planner {
  public:
    explicit Planner(const std::vector<SampleAirport>& airports) : airports_(airports) {
        for (size_t i = 0; i < airports.size(); ++i) {
            const int index = static_cast<int>(i);
            points_.push_back(UnitVector(airports[i].latitude, airports[i].longitude));
            // Each airport lands in the Any pool and in exactly one of the two size pools.
            for (RoleRules::Airports kind :
                 {RoleRules::Any, RoleRules::LargeOnly, RoleRules::MediumOnly}) {
                if (Fits(airports[i], kind)) {
                    pools_[kind].push_back(index);
                    countryPools_[{airports[i].country, kind}].push_back(index);
                }
            }
        }
    }

    const std::vector<int>& Pool(RoleRules::Airports kind) { return pools_[kind]; }

    // An airport at a hop's distance from `from` (and, when `back` is not
    // negative, also from `back`), of the right size, other than `from` and
    // `avoid`; -1 when there is none.
    int Pick(int from, int back, int avoid, const TrafficType& type, RoleRules::Airports kind,
             const std::string* country, SampleRandom& random) {
        // Looking up a missing pool creates an empty one, which the next test turns into -1; this
        // is why Pick and Pool are not const.
        const std::vector<int>& pool = country ? countryPools_[{*country, kind}] : pools_[kind];
        if (pool.empty()) {
            return -1;
        }
        // The cosine falls as the distance grows, so the longest hop gives the lower bound. For
        // 150 to 1600 miles the dot product must lie between about 0.894 and 0.999. Comparing
        // cosines saves an acos for each candidate.
        const double farCos = std::cos(type.maxHopNm / kEarthRadiusNm);
        const double nearCos = std::cos(type.minHopNm / kEarthRadiusNm);
        auto fits = [&](int candidate) {
            if (candidate == from || candidate == avoid) {
                return false;
            }
            const double d = Dot(points_[from], points_[candidate]);
            if (d < farCos || d > nearCos) {
                return false;
            }
            // A candidate that is `back` itself is let through, as its distance of 0 would fail
            // the shortest hop; BuildLoop deals with that case.
            if (back >= 0 && back != candidate) {
                const double b = Dot(points_[back], points_[candidate]);
                return b >= farCos && b <= nearCos;
            }
            return true;
        };
        // Random tries come first because they usually spare the walk through a large pool. When
        // all 48 miss, the full scan below finds any match there is. Both ways give every fitting
        // airport the same chance.
        for (int attempt = 0; attempt < 48; ++attempt) {
            const int candidate = pool[random.Below(static_cast<uint32_t>(pool.size()))];
            if (fits(candidate)) {
                return candidate;
            }
        }
        std::vector<int> matches;
        for (int candidate : pool) {
            if (fits(candidate)) {
                matches.push_back(candidate);
            }
        }
        return matches.empty() ? -1 : matches[random.Below(static_cast<uint32_t>(matches.size()))];
    }

    const SampleAirport& Airport(int index) const { return airports_[index]; }
    const Point& PointOf(int index) const { return points_[index]; }

  private:
    static bool Fits(const SampleAirport& airport, RoleRules::Airports kind) {
        switch (kind) {
            case RoleRules::LargeOnly:
                return airport.large;
            case RoleRules::MediumOnly:
                return !airport.large;
            case RoleRules::Any:
                break;
        }
        return true;
    }

    const std::vector<SampleAirport>& airports_;
    // Parallel to airports_: the same index means the same airport.
    std::vector<Point> points_;
    std::map<RoleRules::Airports, std::vector<int>> pools_;
    std::map<std::pair<std::string, RoleRules::Airports>, std::vector<int>> countryPools_;
};

// The destinations of a loop that starts and ends at `home`, or nothing when
// the airports around home do not allow one.
std::vector<int> BuildLoop(Planner& planner, int home, int legs, bool domestic,
                           const TrafficType& type, const RoleRules& rules, SampleRandom& random) {
    const std::string& country = planner.Airport(home).country;
    // A domestic hop tries the home country first and falls back to the whole pool, so a small
    // country does not make the loop fail. Other hops use the whole pool at once.
    auto pick = [&](int from, int back, int avoid) {
        int found = -1;
        if (domestic) {
            found = planner.Pick(from, back, avoid, type, rules.airports, &country, random);
        }
        if (found < 0) {
            found = planner.Pick(from, back, avoid, type, rules.airports, nullptr, random);
        }
        return found;
    };
    std::vector<int> destinations;
    // Out and back from home: 4 legs give A, home, B, home. The return needs no check, being as
    // long as the way out. Only the spoke just flown is avoided, so a third one may repeat the
    // first.
    if (legs % 2 == 0 && random.Percent(rules.hubPercent)) {
        int previous = -1;
        for (int spoke = 0; spoke < legs / 2; ++spoke) {
            const int out = pick(home, -1, previous);
            if (out < 0) {
                return {};
            }
            destinations.push_back(out);
            destinations.push_back(home);
            previous = out;
        }
        return destinations;
    }
    int current = home;
    int previous = -1;
    for (int leg = 1; leg < legs; ++leg) {
        const bool last = leg == legs - 1;
        // The last stop before home must also be within range of home, or the closing leg could
        // not be flown. It may repeat an earlier stop, since for it nothing is avoided; the other
        // stops may not turn straight back.
        const int next = pick(current, last ? home : -1, last ? -1 : previous);
        // Reaching home early would split the loop or leave a last leg from home to home, so the
        // attempt is given up and the caller draws afresh.
        if (next < 0 || next == home) {
            return {};
        }
        destinations.push_back(next);
        previous = current;
        current = next;
    }
    destinations.push_back(home);
    return destinations;
}

}  // namespace

SampleTraffic MakeSampleTraffic(const std::vector<SampleAirport>& airports, int planCount) {
    // A fixed seed: the same airports and plan count give the same three texts.
    SampleRandom random(0x7AFF1C2002ull);
    Planner planner(airports);
    SampleTraffic traffic;

    // Aircraft.txt: every default title, numbered in table order.
    std::vector<std::string> aircraftLines;
    std::vector<std::vector<int>> typeKeys;  // the AC# numbers of each type's paints
    for (const TrafficType& type : kTypes) {
        std::vector<int> keys;
        // Paint 0 is the plain title, hence <=.
        for (int paint = 0; paint <= type.paints; ++paint) {
            const std::string title =
                paint == 0 ? type.stem : std::string(type.stem) + " Paint" + std::to_string(paint);
            traffic.titles.push_back(title);
            // Taken after the push, so the numbers start at 1.
            const int key = static_cast<int>(traffic.titles.size());
            keys.push_back(key);
            aircraftLines.push_back("AC#" + std::to_string(key) + "," +
                                    std::to_string(type.cruiseKnots) + ",\"" + title + "\"");
        }
        typeKeys.push_back(keys);
    }
    std::vector<int> typeWeights;
    for (const TrafficType& type : kTypes) {
        typeWeights.push_back(type.weight);
    }

    // Shared by all plans, so no two aircraft carry the same registration.
    std::set<std::string> tails;
    std::set<int> visited;
    std::vector<std::string> planLines;
    // Counts over the whole run and is not reset by a success: for 10 plans, the 11001st failed
    // attempt throws.
    int failures = 0;
    while (static_cast<int>(planLines.size()) < planCount) {
        const size_t typeIndex = random.Weighted(typeWeights);
        const TrafficType& type = kTypes[typeIndex];
        const RoleRules& rules = RulesOf(type.role);
        const std::vector<int>& homes = planner.Pool(rules.airports);
        int home = -1;
        std::vector<int> destinations;
        if (!homes.empty()) {
            home = homes[random.Below(static_cast<uint32_t>(homes.size()))];
            const int legs = 2 + static_cast<int>(random.Weighted(rules.legWeights));
            const bool domestic = random.Percent(rules.domesticPercent);
            destinations = BuildLoop(planner, home, legs, domestic, type, rules, random);
        }
        if (destinations.empty()) {
            // Remote airports have no neighbour at the type's range, and data
            // of the user's own may lack the type's size of airport; another
            // type or home will do. The cap guards against data without any.
            if (++failures > 100 * planCount + 10000) {
                throw std::runtime_error("the airport data allow no flight plans");
            }
            continue;
        }

        const bool vfr = random.Percent(type.vfrPercent);
        std::vector<std::pair<int, int>> legTimes;  // departure, arrival: minutes from the start
        std::vector<int> levels;
        int clock = 0;
        int from = home;
        for (int destination : destinations) {
            const double distance = DistanceNm(planner.PointOf(from), planner.PointOf(destination));
            // Flying time plus 5 percent, then the role's overhead: 430 miles at 430 knots is 63
            // minutes, with 25 more for a Narrow 88, rounded to 90. No leg is shorter than 15
            // minutes.
            const int block = std::max(
                15, RoundToFive(distance / type.cruiseKnots * 60 * 1.05 + rules.overheadMinutes));
            legTimes.emplace_back(clock, clock + block);
            levels.push_back(CruiseLevel(
                type, vfr, distance,
                CourseDegrees(planner.Airport(from), planner.Airport(destination)), random));
            clock +=
                block + RoundToFive(random.Between(rules.turnMinutesMin, rules.turnMinutesMax));
            from = destination;
        }
        // The time on the ground after the last arrival is counted in, so the aircraft is home and
        // turned round before its plan starts over.
        const int span = legTimes.back().second + rules.turnMinutesMin;

        // The wanted period, or the next longer one the loop fits into.
        std::vector<int> periodWeights;
        for (const auto& period : rules.periods) {
            periodWeights.push_back(period.second);
        }
        int periodHours = rules.periods[random.Weighted(periodWeights)].first;
        static const int kLadder[] = {4, 6, 8, 12, 24, kWeekHours};
        // The ladder must stay in rising order, as the first fit is taken. A wanted period of 4
        // hours with a span of 400 minutes passes over 4 and 6 hours (240 and 360 minutes) and
        // stops at 8.
        for (int hours : kLadder) {
            if (hours >= periodHours && span <= hours * 60) {
                periodHours = hours;
                break;
            }
        }
        if (span > periodHours * 60) {
            periodHours = kWeekHours;
        }

        const SampleAirport& homeAirport = planner.Airport(home);
        // The time zone is estimated from the longitude, 15 degrees to the hour: -122.309 gives -8
        // hours or -480 minutes, so a departure at 6:00 local time (360) becomes 840, or 14:00
        // UTC.
        const int utcOffsetMinutes = static_cast<int>(std::lround(homeAirport.longitude / 15)) * 60;
        int start = RoundToFive(random.Between(rules.firstDepartureMin, rules.firstDepartureMax)) -
                    utcOffsetMinutes;
        if (periodHours == kWeekHours) {
            // Spreads the weekly plans over the seven days; shorter periods carry no day.
            start += random.Between(0, 6) * 1440;
        }

        const std::string tail =
            MakeUniqueRegistration(homeAirport.country, homeAirport.icao, random, tails);
        // Draws the number of steps and not the percentage, so 75 to 100 in steps of 25 gives
        // either 75 or 100.
        const int activity =
            rules.activityMin +
            random.Between(0, (rules.activityMax - rules.activityMin) / rules.activityStep) *
                rules.activityStep;
        const std::vector<int>& keys = typeKeys[typeIndex];
        const int key = keys[random.Below(static_cast<uint32_t>(keys.size()))];
        // The upper end leaves room for counting up: with six legs the last number is at most
        // 9004, still four digits.
        int flightNumber = rules.flightNumbers ? random.Between(100, 8999) : 0;

        std::string line = "AC#" + std::to_string(key) + "," + tail + "," +
                           std::to_string(activity) + "%," + PeriodText(periodHours) + "," +
                           (vfr ? "VFR" : "IFR");
        // Each leg names only its destination. The first departure airport is not written; it is
        // the destination of the last leg, as every loop ends at home, and for the same reason
        // home gets into `visited` too.
        for (size_t leg = 0; leg < destinations.size(); ++leg) {
            line += "," + TimeText(start + legTimes[leg].first, periodHours) + ",@" +
                    TimeText(start + legTimes[leg].second, periodHours) + "," +
                    std::to_string(levels[leg]) + ",F," + std::to_string(flightNumber) + "," +
                    airports[destinations[leg]].icao;
            if (rules.flightNumbers) {
                ++flightNumber;
            }
            visited.insert(destinations[leg]);
        }
        planLines.push_back(line);
        traffic.legs += static_cast<int>(destinations.size());
    }
    traffic.plans = static_cast<int>(planLines.size());

    std::vector<std::string> airportLines;
    // Sorts the airports by code and writes each code once. Where the data hold a code twice, the
    // airport listed earlier wins, because `visited` runs in index order and emplace keeps the
    // first.
    std::map<std::string, int> byIcao;
    for (int index : visited) {
        byIcao.emplace(airports[index].icao, index);
    }
    for (const auto& [icao, index] : byIcao) {
        const SampleAirport& airport = airports[index];
        airportLines.push_back(
            FormatAirportsLine(icao, airport.latitude, airport.longitude, airport.elevationFeet));
    }

    traffic.text.aircraft = CrLfLines(aircraftLines);
    traffic.text.flightPlans = CrLfLines(planLines);
    traffic.text.airports = CrLfLines(airportLines);
    return traffic;
}

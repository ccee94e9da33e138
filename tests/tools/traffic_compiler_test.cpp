#include "tools/formats/traffic_compiler.h"

#include <gtest/gtest.h>

#include "tests/tools/damaged_files.h"
#include "tests/tools/traffic_fixture.h"
#include "tools/formats/traffic_file.h"

namespace {

// Uses a non-fatal expectation, because ASSERT_TRUE cannot be used in a function that returns a
// value. After a failure the caller goes on with whatever bytes hold, and the printed errors tell
// why the text was refused.
std::string Compile(const TrafficTextFiles& text) {
    std::string bytes;
    std::vector<std::string> errors;
    EXPECT_TRUE(CompileTrafficText(text, bytes, errors)) << ::testing::PrintToString(errors);
    return bytes;
}

// Fills the output with a marker first, so that each refused text also proves that a failed
// compile leaves the caller's bytes as they were.
std::vector<std::string> CompileErrors(const TrafficTextFiles& text) {
    std::string bytes = "untouched";
    std::vector<std::string> errors;
    EXPECT_FALSE(CompileTrafficText(text, bytes, errors));
    EXPECT_EQ(bytes, "untouched");
    return errors;
}

std::string WithoutCarriageReturns(std::string text) {
    std::erase(text, '\r');
    return text;
}

// A leg of the fixture's first plan, for lines that vary one field of it.
const std::string kLeg = "06:30,@08:45,350,F,1203,KSFO";

}  // namespace

TEST(TrafficCompiler, TextFileTextGivesTheSameBytes) {
    const TrafficTextFiles text = SampleTrafficText();
    const std::string bytes = Compile(text);
    ASSERT_EQ(bytes.substr(0, 4), "VTRF");

    TrafficTextFiles back;
    std::string error;
    ASSERT_TRUE(DecompileTrafficFile(bytes, back, error)) << error;
    EXPECT_EQ(back.aircraft, text.aircraft);
    EXPECT_EQ(back.flightPlans, text.flightPlans);
    EXPECT_EQ(back.airports, text.airports);
    EXPECT_EQ(Compile(back), bytes);
}

// Reads the binary form directly, because a round trip alone would not notice a value that is
// stored wrongly and turned back by the same mistake.
TEST(TrafficCompiler, KeepsEveryDetailOfTheTextInTheFile) {
    TrafficFile file;
    std::string error;
    ASSERT_TRUE(ReadTrafficFile(Compile(SampleTrafficText()), file, error)) << error;
    ASSERT_EQ(file.aircraft.size(), 4u);
    // Records keep the order of the text and are not sorted by number: the sample lists 1, 2, 10,
    // 7, so index 1 holds AC#2 and index 2 holds AC#10.
    EXPECT_EQ(file.aircraft[1].number, 2u);
    EXPECT_EQ(file.aircraft[1].cruiseSpeed, 460);
    // Quotes and the comma inside the title are kept; only the outer pair of quotes is dropped.
    EXPECT_EQ(file.aircraft[1].title, "Airbus A320 \"Star, Alliance\" livery");
    EXPECT_EQ(file.aircraft[2].number, 10u);
    ASSERT_EQ(file.airports.size(), 6u);
    EXPECT_EQ(file.airports[3].icao, "EHAM");
    // Positions are whole hundredths of a minute, 6000 to a degree. N52* 18.50' becomes 52 * 6000
    // + 1850 = 313850, which avoids rounding on the way back to text.
    EXPECT_EQ(file.airports[3].latitude, 52 * 6000 + 1850);
    EXPECT_EQ(file.airports[3].longitude, 4 * 6000 + 4583);
    EXPECT_EQ(file.airports[3].elevationFeet, -11);
    // South is stored as a negative value, and the sign covers degrees and minutes together: S23*
    // 26.14' is -(138000 + 2614) = -140614.
    EXPECT_EQ(file.airports[4].latitude, -(23 * 6000 + 2614));
    ASSERT_EQ(file.plans.size(), 5u);
    const TrafficFilePlan& week = file.plans[1];
    EXPECT_EQ(week.aircraftNumber, 2u);
    EXPECT_EQ(week.tailNumber, "PH-VMA");
    EXPECT_EQ(week.activityPercent, 80);
    EXPECT_EQ(week.periodKind, TrafficPeriodKind::Week);
    ASSERT_EQ(week.legs.size(), 2u);
    // Times are seconds from the start of the period, with the day counted from 0. 2/01:15:20
    // gives 172800 + 3600 + 900 + 20 = 177320.
    EXPECT_EQ(week.legs[1].departure, 2u * 86400 + 3600 + 15 * 60 + 20);
    // Whether seconds were written is kept apart from the time itself, as 12:40 and 12:40:00 are
    // the same number but must come back as different text. Here the departure is 01:15:20 and the
    // arrival is @2/12:40, so the two flags differ.
    EXPECT_TRUE(week.legs[1].departureSeconds);
    EXPECT_TRUE(week.legs[1].arrivalAt);
    EXPECT_FALSE(week.legs[1].arrivalSeconds);
    EXPECT_EQ(week.legs[1].fixedOrRandom, 'R');
    EXPECT_EQ(week.legs[1].flightLevel, 370);
    EXPECT_EQ(week.legs[1].flightNumber, 602u);
    // A leg stores its destination as an index into the airport table, not as an id, so reordering
    // airports without changing the legs would send flights elsewhere.
    EXPECT_EQ(file.airports[week.legs[1].destination].icao, "EHAM");
    EXPECT_EQ(file.plans[2].periodHours, 12);
    EXPECT_TRUE(file.plans[2].vfr);
    // The case of the letter is part of the data: the sample has a lower-case r here, and folding
    // it would break the exact round trip.
    EXPECT_EQ(file.plans[3].legs[0].fixedOrRandom, 'r');
}

// Separates two kinds of tolerance: line ends and blank lines that must not change the bytes, and
// hand-typed spellings that must be brought to one form.
TEST(TrafficCompiler, AcceptsBareLineFeedsAndLooserSpellings) {
    const TrafficTextFiles canonical = SampleTrafficText();
    TrafficTextFiles loose;
    loose.aircraft = WithoutCarriageReturns(canonical.aircraft);
    // The extra line feed adds a blank last line, which must not become a record or an error.
    loose.airports = WithoutCarriageReturns(canonical.airports) + "\n";
    loose.flightPlans = WithoutCarriageReturns(canonical.flightPlans);
    EXPECT_EQ(Compile(loose), Compile(canonical));

    // What a person may type by hand comes back in the decompiler's spelling.
    TrafficTextFiles typed = canonical;
    // Replaces only the first aircraft line; the substr keeps what follows the first line feed.
    // The leading zero in 0440 must vanish, so the aircraft text comes back equal to the canonical
    // one.
    typed.aircraft = "AC#1,0440,\"Boeing 737-400 Velmora Air\"\r\n" +
                     canonical.aircraft.substr(canonical.aircraft.find('\n') + 1);
    // Covers zeros in front of degrees and elevations as well as negative zero. S0* 00.00' and W0*
    // 00.00' are stored as plain 0 and so come back as N0 and E0, while N0* 00.01' shows that the
    // smallest step survives.
    typed.airports = canonical.airports +
                     "ZZA1,N07* 00.50',W012* 30.00',0433\r\n"
                     "ZZA2,S0* 00.00',W0* 00.00',-0\r\n"
                     "ZZA3,N0* 00.01',E004* 00.00',-011\r\n";
    // Mixes case and padding in the percentage, period, rules, times, level and flight number. The
    // last line has no line end, yet must be compiled too.
    typed.flightPlans =
        "AC#1,N737VM,050%,24hr,ifr,6:30,@8:45,350,F,01203,KSFO\r\n"
        "AC#1,N737VM,50%,12Hr,vfr,6:30,@8:45,035,F,1203,KSFO\r\n"
        "AC#10,C-GVMQ,50%,05hr,VFR,00:00,01:05,150,R,88,ZZA2\r\n"
        "AC#2,PH-VMA,80%,week,IFR,0/9:00,0/17:30,390,F,601,SBGR";
    TrafficTextFiles back;
    std::string error;
    ASSERT_TRUE(DecompileTrafficFile(Compile(typed), back, error)) << error;
    EXPECT_EQ(back.aircraft, canonical.aircraft);
    EXPECT_EQ(back.airports, canonical.airports +
                                 "ZZA1,N7* 00.50',W12* 30.00',433\r\n"
                                 "ZZA2,N0* 00.00',E0* 00.00',0\r\n"
                                 "ZZA3,N0* 00.01',E4* 00.00',-11\r\n");
    EXPECT_EQ(back.flightPlans,
              "AC#1,N737VM,50%,24Hr,IFR,06:30,@08:45,350,F,1203,KSFO\r\n"
              "AC#1,N737VM,50%,12HR,VFR,06:30,@08:45,35,F,1203,KSFO\r\n"
              "AC#10,C-GVMQ,50%,5HR,VFR,00:00,01:05,150,R,88,ZZA2\r\n"
              "AC#2,PH-VMA,80%,WEEK,IFR,0/09:00,0/17:30,390,F,601,SBGR\r\n");
}

TEST(TrafficCompiler, AcceptsTheLinesTheGenerationWrites) {
    // Keys numbered from 1 in byte order, titles with quotes, two hundred legs.
    TrafficTextFiles text = SampleTrafficText();
    // The keys run 1, 10, 2, which must be kept rather than sorted by number. The first title ends
    // in a quote of its own, so the closing quote has to be taken from the end of the line, not
    // from the next quote found.
    text.aircraft = "AC#1,440,\"Boeing \"737\"\"\r\nAC#10,250,\"Dash 8\"\r\nAC#2,120,\"C208\"\r\n";
    std::string plan = "AC#10,C-GVMQ,50%,24Hr,VFR";
    // Two hundred legs is the highest count a plan may have, so this line has 5 + 200 * 6 = 1205
    // fields and must still be accepted.
    for (int leg = 0; leg < 200; ++leg) {
        plan += ",00:00,01:00,150,R,88," + std::string(leg % 2 ? "KSEA" : "KPDX");
    }
    text.flightPlans = "AC#2,N1,100%,24Hr,IFR," + kLeg + "\r\n" + plan + "\r\n";
    TrafficTextFiles back;
    std::string error;
    ASSERT_TRUE(DecompileTrafficFile(Compile(text), back, error)) << error;
    EXPECT_EQ(back.aircraft, text.aircraft);
    EXPECT_EQ(back.flightPlans, text.flightPlans);
}

// Each case adds one bad line to an otherwise good sample. The expected line number follows from
// the sample: 4 aircraft, 6 airports and 5 plans put the added line at 5, 7 and 6.
TEST(TrafficCompiler, NamesEveryBadLineWithWhatIsWrong) {
    // Many cases sit just outside a limit: AC#4294967296 is one above the largest 32-bit number,
    // 65536 one above the top cruise speed, W180* 00.01' one step past the date line, and 12:00 is
    // already outside a 12-hour period. A trailing comma counts as one more empty field, so 5 + 6
    // + 1 gives 12.
    const struct {
        // A pointer to a member picks which of the three texts the line is added to, so that one
        // loop can serve them all.
        std::string TrafficTextFiles::*file;
        std::string line;  // appended after the fixture's lines
        std::string message;
    } cases[] = {
        {&TrafficTextFiles::aircraft, "AC#3,440",
         "Aircraft.txt line 5: expected AC#<number>,<cruise speed>,\"<title>\""},
        {&TrafficTextFiles::aircraft, "ac#3,440,\"X\"",
         "Aircraft.txt line 5: key \"ac#3\" is not AC# and a number without leading zeros"},
        {&TrafficTextFiles::aircraft, "AC#03,440,\"X\"",
         "Aircraft.txt line 5: key \"AC#03\" is not AC# and a number without leading zeros"},
        {&TrafficTextFiles::aircraft, "AC#4294967296,440,\"X\"",
         "Aircraft.txt line 5: key \"AC#4294967296\" is not AC# and a number without leading "
         "zeros"},
        {&TrafficTextFiles::aircraft, "AC#1,440,\"Again\"",
         "Aircraft.txt line 5: AC#1 is already defined on line 1"},
        {&TrafficTextFiles::aircraft, "AC#3,fast,\"X\"",
         "Aircraft.txt line 5: cruise speed \"fast\" is not a number from 0 to 65535"},
        {&TrafficTextFiles::aircraft, "AC#3,65536,\"X\"",
         "Aircraft.txt line 5: cruise speed \"65536\" is not a number from 0 to 65535"},
        {&TrafficTextFiles::aircraft, "AC#3,440,Boeing",
         "Aircraft.txt line 5: the title must follow the second comma in double quotes and end "
         "the line"},
        {&TrafficTextFiles::aircraft, "AC#3,440,\"Boeing\" 737",
         "Aircraft.txt line 5: the title must follow the second comma in double quotes and end "
         "the line"},
        {&TrafficTextFiles::aircraft, "AC#3,440,\"\"", "Aircraft.txt line 5: the title is empty"},
        {&TrafficTextFiles::airports, "KBFI,N47* 31.79',W122* 18.12'",
         "Airports.txt line 7: expected ICAO,latitude,longitude,elevation (like KSEA,N47* "
         "26.98',W122* 18.56',433), found 3 fields"},
        {&TrafficTextFiles::airports, "K BF,N47* 31.79',W122* 18.12',21",
         "Airports.txt line 7: ICAO id \"K BF\" is not 1 to 8 printable characters without "
         "blanks or quotes"},
        {&TrafficTextFiles::airports, "KSEA,N47* 26.98',W122* 18.56',433",
         "Airports.txt line 7: KSEA is already defined on line 1"},
        {&TrafficTextFiles::airports, "KBFI,N47*31.79',W122* 18.12',21",
         "Airports.txt line 7: latitude \"N47*31.79'\" is not like N47* 26.98'"},
        {&TrafficTextFiles::airports, "KBFI,N91* 00.00',W122* 18.12',21",
         "Airports.txt line 7: latitude \"N91* 00.00'\" is not like N47* 26.98'"},
        {&TrafficTextFiles::airports, "KBFI,N47* 60.00',W122* 18.12',21",
         "Airports.txt line 7: latitude \"N47* 60.00'\" is not like N47* 26.98'"},
        {&TrafficTextFiles::airports, "KBFI,W47* 31.79',N122* 18.12',21",
         "Airports.txt line 7: latitude \"W47* 31.79'\" is not like N47* 26.98'"},
        {&TrafficTextFiles::airports, "KBFI,N47* 31.79',W180* 00.01',21",
         "Airports.txt line 7: longitude \"W180* 00.01'\" is not like W122* 18.56'"},
        {&TrafficTextFiles::airports, "KBFI,N47* 31.79',W122* 18.12',21ft",
         "Airports.txt line 7: elevation \"21ft\" is not a whole number of feet"},
        {&TrafficTextFiles::flightPlans, "AC#1,N1,100%,24Hr,IFR,06:30,08:45,350,F,1203",
         "FlightPlans.txt line 6: expected 5 plan fields and 6 fields per leg, found 10 fields"},
        {&TrafficTextFiles::flightPlans, "AC#1,N1,100%,24Hr,IFR",
         "FlightPlans.txt line 6: expected 5 plan fields and 6 fields per leg, found 5 fields"},
        {&TrafficTextFiles::flightPlans, "AC#1,N1,100%,24Hr,IFR," + kLeg + ",",
         "FlightPlans.txt line 6: expected 5 plan fields and 6 fields per leg, found 12 fields"},
        {&TrafficTextFiles::flightPlans, "AC#9,N1,100%,24Hr,IFR," + kLeg,
         "FlightPlans.txt line 6: aircraft AC#9 is not in Aircraft.txt"},
        {&TrafficTextFiles::flightPlans, "AC#01,N1,100%,24Hr,IFR," + kLeg,
         "FlightPlans.txt line 6: aircraft AC#01 is not in Aircraft.txt"},
        {&TrafficTextFiles::flightPlans, "AC#1,,100%,24Hr,IFR," + kLeg,
         "FlightPlans.txt line 6: tail number \"\" is not 1 to 255 characters"},
        {&TrafficTextFiles::flightPlans, "AC#1,N1,101%,24Hr,IFR," + kLeg,
         "FlightPlans.txt line 6: activity \"101%\" is not a percentage from 0% to 100%"},
        {&TrafficTextFiles::flightPlans, "AC#1,N1,50,24Hr,IFR," + kLeg,
         "FlightPlans.txt line 6: activity \"50\" is not a percentage from 0% to 100%"},
        {&TrafficTextFiles::flightPlans, "AC#1,N1,50%,25HR,IFR," + kLeg,
         "FlightPlans.txt line 6: period \"25HR\" is not 24Hr, WEEK or 1HR to 23HR"},
        {&TrafficTextFiles::flightPlans, "AC#1,N1,50%,0HR,IFR," + kLeg,
         "FlightPlans.txt line 6: period \"0HR\" is not 24Hr, WEEK or 1HR to 23HR"},
        {&TrafficTextFiles::flightPlans, "AC#1,N1,50%,DAY,IFR," + kLeg,
         "FlightPlans.txt line 6: period \"DAY\" is not 24Hr, WEEK or 1HR to 23HR"},
        {&TrafficTextFiles::flightPlans, "AC#1,N1,50%,24Hr,XFR," + kLeg,
         "FlightPlans.txt line 6: flight rules \"XFR\" are not IFR or VFR"},
        {&TrafficTextFiles::flightPlans, "AC#1,N1,50%,24Hr,IFR,6:3,08:45,350,F,1203,KSFO",
         "FlightPlans.txt line 6: leg 1: departure time \"6:3\" is not hh:mm or hh:mm:ss"},
        {&TrafficTextFiles::flightPlans, "AC#1,N1,50%,24Hr,IFR,@06:30,08:45,350,F,1203,KSFO",
         "FlightPlans.txt line 6: leg 1: departure time \"@06:30\" is not hh:mm or hh:mm:ss"},
        {&TrafficTextFiles::flightPlans, "AC#1,N1,50%,24Hr,IFR,24:00,08:45,350,F,1203,KSFO",
         "FlightPlans.txt line 6: leg 1: departure time \"24:00\" is not a valid time"},
        {&TrafficTextFiles::flightPlans, "AC#1,N1,50%,24Hr,IFR,06:60,08:45,350,F,1203,KSFO",
         "FlightPlans.txt line 6: leg 1: departure time \"06:60\" is not a valid time"},
        {&TrafficTextFiles::flightPlans, "AC#1,N1,50%,24Hr,IFR,1/06:30,08:45,350,F,1203,KSFO",
         "FlightPlans.txt line 6: leg 1: departure time \"1/06:30\" is not hh:mm or hh:mm:ss"},
        {&TrafficTextFiles::flightPlans, "AC#1,N1,50%,12HR,IFR,12:00,08:45,350,F,1203,KSFO",
         "FlightPlans.txt line 6: leg 1: departure time \"12:00\" lies past the end of the "
         "12-hour period"},
        {&TrafficTextFiles::flightPlans, "AC#1,N1,50%,WEEK,IFR,09:00,0/10:00,350,F,1203,KSFO",
         "FlightPlans.txt line 6: leg 1: departure time \"09:00\" is not d/hh:mm or d/hh:mm:ss"},
        {&TrafficTextFiles::flightPlans, "AC#1,N1,50%,WEEK,IFR,7/09:00,0/10:00,350,F,1203,KSFO",
         "FlightPlans.txt line 6: leg 1: departure time \"7/09:00\" is not a valid time"},
        {&TrafficTextFiles::flightPlans, "AC#1,N1,50%,24Hr,IFR,06:30,8:45:6,350,F,1203,KSFO",
         "FlightPlans.txt line 6: leg 1: arrival time \"8:45:6\" is not hh:mm or hh:mm:ss, "
         "optionally after @"},
        {&TrafficTextFiles::flightPlans, "AC#1,N1,50%,24Hr,IFR,06:30,@@08:45,350,F,1203,KSFO",
         "FlightPlans.txt line 6: leg 1: arrival time \"@@08:45\" is not hh:mm or hh:mm:ss, "
         "optionally after @"},
        {&TrafficTextFiles::flightPlans, "AC#1,N1,50%,24Hr,IFR,06:30,08:45,FL350,F,1203,KSFO",
         "FlightPlans.txt line 6: leg 1: flight level \"FL350\" is not a number from 0 to 999"},
        {&TrafficTextFiles::flightPlans, "AC#1,N1,50%,24Hr,IFR,06:30,08:45,1000,F,1203,KSFO",
         "FlightPlans.txt line 6: leg 1: flight level \"1000\" is not a number from 0 to 999"},
        {&TrafficTextFiles::flightPlans, "AC#1,N1,50%,24Hr,IFR,06:30,08:45,350,X,1203,KSFO",
         "FlightPlans.txt line 6: leg 1: \"X\" is not F or R"},
        {&TrafficTextFiles::flightPlans, "AC#1,N1,50%,24Hr,IFR,06:30,08:45,350,FR,1203,KSFO",
         "FlightPlans.txt line 6: leg 1: \"FR\" is not F or R"},
        {&TrafficTextFiles::flightPlans, "AC#1,N1,50%,24Hr,IFR,06:30,08:45,350,F,AB12,KSFO",
         "FlightPlans.txt line 6: leg 1: flight number \"AB12\" is not a number from 0 to "
         "999999999"},
        {&TrafficTextFiles::flightPlans, "AC#1,N1,50%,24Hr,IFR," + kLeg + "," + kLeg + "X",
         "FlightPlans.txt line 6: leg 2: destination \"KSFOX\" is not in Airports.txt"},
        {&TrafficTextFiles::flightPlans,
         "AC#1,N1,50%,24Hr,IFR," + kLeg + ",06:30,08:45,350,F,1,ksfo",
         "FlightPlans.txt line 6: leg 2: destination \"ksfo\" is not in Airports.txt"},
    };
    for (const auto& c : cases) {
        TrafficTextFiles text = SampleTrafficText();
        text.*c.file += c.line + "\r\n";
        // Compares the whole list, so a bad line that raised a second message, or made an
        // unrelated line fail, would not pass.
        EXPECT_EQ(CompileErrors(text), std::vector<std::string>{c.message}) << c.line;
    }
}

// Inputs far larger than any real file: each bad line is one error, sized
// by what is wrong, and lines are counted across a megabyte of empty ones.
TEST(TrafficCompiler, ReadsHugeLinesAndFilesOfLineEndsLineByLine) {
    // The 1200000 commas make 1200005 fields, which is 5 plus exactly 200000 legs of 6. The field
    // count is therefore right and the limit on legs is what refuses the line, with one message
    // and not one for each empty field.
    const std::string manyLegs = "AC#1,N1,50%,24Hr,IFR" + std::string(6 * 200000, ',');
    const struct {
        std::string TrafficTextFiles::*file;
        std::string text;
        std::string message;
    } cases[] = {
        {&TrafficTextFiles::flightPlans, std::string(1000000, '\n') + "\r\nAC#1\r\n",
         "FlightPlans.txt line 1000007: expected 5 plan fields and 6 fields per leg, found 1 "
         "fields"},
        {&TrafficTextFiles::airports, "KXXX" + std::string(1000000, ','),
         "Airports.txt line 7: expected ICAO,latitude,longitude,elevation (like KSEA,N47* "
         "26.98',W122* 18.56',433), found 1000001 fields"},
        {&TrafficTextFiles::flightPlans, manyLegs,
         "FlightPlans.txt line 6: 200000 legs, a plan has at most 200"},
        {&TrafficTextFiles::aircraft, "AC#99,440,\"" + std::string(4000000, 'x'),
         "Aircraft.txt line 5: the title must follow the second comma in double quotes and end "
         "the line"},
    };
    for (const auto& c : cases) {
        TrafficTextFiles text = SampleTrafficText();
        // No line end is added here, so the cases that lack one also check that an unfinished last
        // line is read to its end.
        text.*c.file += c.text;
        EXPECT_EQ(CompileErrors(text), std::vector<std::string>{c.message});
    }
}

TEST(TrafficCompiler, RefusesMoreThanTwoHundredLegs) {
    TrafficTextFiles text = SampleTrafficText();
    std::string plan = "AC#1,N1,50%,24Hr,IFR";
    // One leg more than the limit of 200. Each leg is valid by itself, so the count is the only
    // thing left to complain about.
    for (int leg = 0; leg < 201; ++leg) {
        plan += "," + kLeg;
    }
    text.flightPlans = plan;
    EXPECT_EQ(CompileErrors(text),
              std::vector<std::string>{"FlightPlans.txt line 1: 201 legs, a plan has at most 200"});
}

TEST(TrafficCompiler, ReportsAllBadLinesOnceEach) {
    TrafficTextFiles text = SampleTrafficText();
    // AC#3 and KBFI are bad, but they are defined, so the plan that uses both
    // raises no error of its own; the blank lines are no error at all.
    text.aircraft += "\r\nAC#3,fast,\"Boeing 727\"\r\n";
    text.airports += "KBFI,N47* 31.79',W122* 18.12',high\r\n\r\n";
    text.flightPlans = "AC#3,N1,50%,24Hr,IFR,06:30,08:45,350,F,1,KBFI\r\n" + text.flightPlans +
                       "AC#1,N1,50%,24Hr,IFR,06:30,08:45,350,F,1,KXXX\r\n"
                       "AC#1,N1,50%,24Hr,IFR\n";
    // Errors come grouped as aircraft, airports and plans, and by line within a file. The
    // comparison depends on that order.
    EXPECT_EQ(CompileErrors(text),
              (std::vector<std::string>{
                  "Aircraft.txt line 6: cruise speed \"fast\" is not a number from 0 to 65535",
                  "Airports.txt line 7: elevation \"high\" is not a whole number of feet",
                  "FlightPlans.txt line 7: leg 1: destination \"KXXX\" is not in Airports.txt",
                  "FlightPlans.txt line 8: expected 5 plan fields and 6 fields per leg, found 5 "
                  "fields",
              }));
}

// A file that is no traffic text at all would give a message per line,
// many times its size; checking stops past a hundred.
TEST(TrafficCompiler, StopsCheckingPastAHundredBadLines) {
    TrafficTextFiles text = SampleTrafficText();
    std::string lines;
    for (int n = 0; n < 100; ++n) {
        // The keys run from AC#90 to AC#99 and then AC#910 to AC#999, so none repeats, has a
        // leading zero or clashes with the sample. The speed is the only error on each line.
        lines += "AC#9" + std::to_string(n) + ",fast,\"Jet\"\r\n";
    }
    text.aircraft += lines;
    // Exactly a hundred bad lines are still reported in full; the stop message appears only with
    // the next one.
    EXPECT_EQ(CompileErrors(text).size(), 100u);

    // Two more bad lines of a million characters each must add a single short message, and neither
    // may be quoted in it. The bad airport added below must not be reported, since checking has
    // stopped for the remaining files too.
    text.aircraft += std::string(1000000, 'x') + "\n" + std::string(1000000, 'x') + "\n";
    text.airports += "KBFI,N47* 31.79',W122* 18.12',high\r\n";
    const std::vector<std::string> errors = CompileErrors(text);
    ASSERT_EQ(errors.size(), 101u);
    EXPECT_EQ(errors[99],
              "Aircraft.txt line 104: cruise speed \"fast\" is not a number from 0 to 65535");
    EXPECT_EQ(errors[100],
              "Aircraft.txt line 105: more than 100 bad lines, the rest is not checked");
}

// Nothing in gives nothing out, but in between there must be a file that the reader accepts rather
// than refuses for having no records.
TEST(TrafficCompiler, EmptyTextGivesAnEmptyTrafficFile) {
    TrafficTextFiles back;
    std::string error;
    ASSERT_TRUE(DecompileTrafficFile(Compile(TrafficTextFiles{}), back, error)) << error;
    EXPECT_EQ(back.aircraft, "");
    EXPECT_EQ(back.flightPlans, "");
    EXPECT_EQ(back.airports, "");
}

TEST(TrafficFile, RefusesDamagedFilesWithAReason) {
    const std::string good = Compile(SampleTrafficText());
    // Aircraft records begin right behind the 24-byte header, so the first one starts at this
    // offset.
    const size_t firstAircraft = 24;
    // Works on a fresh copy for each case, so no change carries over to the next one.
    auto patched = [&](auto change) {
        std::string bytes = good;
        change(bytes);
        return bytes;
    };
    // The last leg of the last plan ends the file: destination, then flight number.
    const size_t lastDestination = good.size() - 4;
    const struct {
        const char* what;
        std::string bytes;
        std::string reason;
    } cases[] = {
        {"empty", "", "not a traffic file (no VTRF mark at the start)"},
        {"an airport directory file", "VAFD" + good.substr(4),
         "not a traffic file (no VTRF mark at the start)"},
        {"inside the header", good.substr(0, 23), "file ends inside its 24-byte header (23 bytes)"},
        {"wrong version", patched([](std::string& b) { b[4] = 7; }),
         "format version 7 is not supported (expected 1)"},
        {"cut short", good.substr(0, good.size() - 3),
         "header gives a size of " + std::to_string(good.size()) + " bytes, the file has " +
             std::to_string(good.size() - 3)},
        {"counts too large", patched([](std::string& b) { PatchU32(b, 20, 1000); }),
         "header counts 4 aircraft, 6 airports and 1000 plans, more than the file can hold"},
        {"title length past the end", patched([&](std::string& b) {
             // Both length bytes at 0xFF claim a title of 65535 bytes, far more than the file
             // holds, and the reader has to notice before it takes the title.
             b[firstAircraft + 6] = static_cast<char>(0xFF);
             b[firstAircraft + 7] = static_cast<char>(0xFF);
         }),
         "aircraft 1 of 4 (offset 24) runs past the end of the file"},
        {"destination past the airport table",
         patched([&](std::string& b) { PatchU32(b, lastDestination, 6); }),
         "plan 5 of 5 (offset " + std::to_string(good.size() - 37) +
             "): leg 1: destination index 6 is past the airport table"},
        {"flight number too large",
         patched([&](std::string& b) { PatchU32(b, lastDestination - 4, 1000000000); }),
         "plan 5 of 5 (offset " + std::to_string(good.size() - 37) +
             "): leg 1: flight number above 999999999"},
        {"unknown leg flags",
         patched([&](std::string& b) { b[lastDestination - 4 - 2 - 2] |= 0x40; }),
         "plan 5 of 5 (offset " + std::to_string(good.size() - 37) + "): unknown leg flags 66"},
        {"trailing bytes", patched([](std::string& b) {
             b += '\0';
             // The size in the header must grow with the added byte. Otherwise the size check
             // would refuse the file first and the check for leftover bytes would not be reached.
             PatchU32(b, 8, static_cast<uint32_t>(b.size()));
         }),
         "1 unexpected bytes after the last record"},
    };
    for (const auto& c : cases) {
        TrafficTextFiles text;
        // A refused file must leave the caller's text as it was, and this marker shows whether it
        // did.
        text.aircraft = "untouched";
        std::string error;
        EXPECT_FALSE(DecompileTrafficFile(c.bytes, text, error)) << c.what;
        EXPECT_EQ(error, c.reason) << c.what;
        EXPECT_EQ(text.aircraft, "untouched") << c.what;
    }
}

TEST(TrafficFile, RefusesBrokenReferencesAndDuplicates) {
    // Reads the sample anew for each case, since the changes are made directly on the structure.
    auto sample = [] {
        TrafficFile file;
        std::string error;
        EXPECT_TRUE(ReadTrafficFile(Compile(SampleTrafficText()), file, error)) << error;
        return file;
    };
    // These faults lie in the values, not in the byte layout. Messages count from 1, so
    // aircraft[3] is reported as aircraft 4. An arrival at 12 * 3600 = 43200 equals the length of
    // the 12-hour period and is already too late, because a time must lie below it.
    const struct {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*change)(TrafficFile&);
        const char* reason;
    } cases[] = {
        {"duplicate aircraft", [](TrafficFile& f) { f.aircraft[3].number = 1; },
         "aircraft 4: AC#1 appears twice"},
        {"duplicate airport", [](TrafficFile& f) { f.airports[5].icao = "KSEA"; },
         "airport 6: KSEA appears twice"},
        {"unknown aircraft", [](TrafficFile& f) { f.plans[2].aircraftNumber = 3; },
         "plan 3: aircraft AC#3 is not in the file"},
        {"time past the period", [](TrafficFile& f) { f.plans[2].legs[0].arrival = 12 * 3600; },
         "plan 3: leg 1: arrival time lies past the end of the period"},
        {"hidden seconds", [](TrafficFile& f) { f.plans[0].legs[0].departure += 5; },
         "plan 1: leg 1: departure time has seconds but is marked as written without"},
        {"week of 24 hours", [](TrafficFile& f) { f.plans[1].periodHours = 24; },
         "plan 2: period is neither 1 to 24 hours nor a week"},
        {"no legs", [](TrafficFile& f) { f.plans[4].legs.clear(); },
         "plan 5: 0 legs, expected 1 to 200"},
        {"tail with a comma", [](TrafficFile& f) { f.plans[0].tailNumber = "N1,2"; },
         "plan 1: tail number holds a comma, NUL, CR or LF byte"},
        {"lower-case x", [](TrafficFile& f) { f.plans[0].legs[1].fixedOrRandom = 'x'; },
         "plan 1: leg 2: F/R letter is neither F nor R"},
        {"title with a line end", [](TrafficFile& f) { f.aircraft[0].title = "A\nB"; },
         "aircraft 1: title holds a NUL, CR or LF byte"},
    };
    for (const auto& c : cases) {
        TrafficFile file = sample();
        c.change(file);
        std::string error;
        EXPECT_FALSE(CheckTrafficFile(file, error)) << c.what;
        EXPECT_EQ(error, c.reason) << c.what;
        // The writer must refuse the same structures as the checker, so a file that the reader
        // would reject cannot be written in the first place.
        EXPECT_THROW(WriteTrafficFile(file), std::invalid_argument) << c.what;
    }
}

// Every length of a good file and random bit flips: the reader refuses or
// reads, and what it reads decompiles and compiles back to the very bytes.
TEST(TrafficFile, DamagedCopiesAreRefusedOrRoundTripExactly) {
    const std::string good = Compile(SampleTrafficText());
    int accepted = 0;
    // The lambda returns nothing, as ASSERT_TRUE needs. A failed assertion leaves only this call,
    // and the remaining copies are still checked.
    auto check = [&accepted](const std::string& bytes) {
        TrafficTextFiles text;
        std::string error;
        if (DecompileTrafficFile(bytes, text, error)) {
            ++accepted;
            std::string again;
            std::vector<std::string> errors;
            ASSERT_TRUE(CompileTrafficText(text, again, errors))
                << ::testing::PrintToString(errors);
            // Equal bytes are a strict demand: the reader has to refuse any file holding something
            // the text cannot express, such as seconds on a time marked as written without them,
            // or the detail would be lost here.
            EXPECT_EQ(again, bytes);
        } else {
            EXPECT_FALSE(error.empty());
        }
    };
    ForEachDamagedCopy(good, 77, check);
    // Flips inside titles, times and numbers often leave a valid file; the
    // round trip above must then have held for them.
    EXPECT_GT(accepted, 100);
}

TEST(FormatAirportsLine, RoundsToHundredthsOfAMinute) {
    // The fraction of a degree times 60 gives the minutes: 0.449667 * 60 = 26.98002, written as
    // 26.98. The sign becomes the letter, so the degrees are printed without a minus.
    EXPECT_EQ(FormatAirportsLine("KSEA", 47.449667, -122.309333, 433),
              "KSEA,N47* 26.98',W122* 18.56',433");
    EXPECT_EQ(FormatAirportsLine("SBGR", -23.435556, -46.473056, 2459),
              "SBGR,S23* 26.13',W46* 28.38',2459");
    // 59.9999 minutes rounds up into the next degree, not to "60.00".
    EXPECT_EQ(FormatAirportsLine("XXXX", 10.9999999, 0.0, -5), "XXXX,N11* 00.00',E0* 00.00',-5");
    // Values outside the range are held at the limit and not wrapped around: 90.2 becomes N90, and
    // -181 becomes W180 rather than E179.
    EXPECT_EQ(FormatAirportsLine("POLE", 90.2, -181, 0), "POLE,N90* 00.00',W180* 00.00',0");

    TrafficTextFiles text;
    // The formatter returns the line without a line end, so the caller adds it.
    text.airports = FormatAirportsLine("SBGR", -23.435556, -46.473056, 2459) + "\r\n";
    std::string bytes;
    std::vector<std::string> errors;
    // Ties the formatter to the compiler: its output must be valid airport text. The other two
    // texts stay empty, which is allowed, as an airport needs no plan that uses it.
    EXPECT_TRUE(CompileTrafficText(text, bytes, errors)) << ::testing::PrintToString(errors);
}

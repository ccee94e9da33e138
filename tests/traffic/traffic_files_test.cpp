/*
 * Checks how the two traffic text files are read and written, from single lines up to the saved
 * pair. Tables of lines fix what the line readers accept, and string streams show what the file
 * readers count and keep, without touching the disk. The writers are checked byte for byte, and
 * aircraft lines are read back to show that both directions agree. Saving the pair is tested last
 * in temporary folders, where a folder in the way or a file size limit makes it fail and the
 * earlier contents must still be there.
 */
#include "traffic/traffic_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "tests/support/file_size_limit.h"
#include "tests/support/test_support.h"

using namespace testing_support;
using testing_support::FileSizeLimit;
namespace fs = std::filesystem;

namespace {

// Reduces a plan to its airports in leg order, repeats included, so that a table row can state the
// expected legs as plain strings.
std::vector<std::string> Airports(const FlightPlan& plan) {
    std::vector<std::string> airports;
    for (const FlightLeg& leg : plan.legs) {
        airports.push_back(leg.airport);
    }
    return airports;
}

// Records how many lines had been written each time the stream was flushed.
class FlushRecorder : public std::streambuf {
  public:
    std::vector<size_t> linesAtFlush;
    std::string bytes;

  protected:
    // No buffer is ever set, so each character written arrives here and the line count is exact at
    // the moment of a flush. The return value must differ from eof, which the stream would take
    // for a failed write.
    int_type overflow(int_type c) override {
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            bytes.push_back(traits_type::to_char_type(c));
            lines += c == '\n' ? 1 : 0;
        }
        return traits_type::not_eof(c);
    }
    // Flushing the stream ends up here. Returning 0 reports success; -1 would put the stream in a
    // bad state.
    int sync() override {
        linesAtFlush.push_back(lines);
        return 0;
    }

  private:
    // Counts LF only, so a CR LF pair is one line.
    size_t lines = 0;
};

// The legs carry no comma at either end, so tests put one between them; the first follows kHead
// directly.
const std::string kLeg1 = "0/06:00:00,0/07:10:00,230,F,1021,LOWW";
const std::string kLeg2 = "0/08:00:00,0/09:25:00,250,F,1022,EDDF";
const std::string kLeg3 = "0/10:00:00,0/11:40:00,290,R,1023,LIRF";
// The five plan fields with the comma that ends the fifth, so the next character already belongs
// to the first leg.
const std::string kHead = "AC#1,N737VA,100%,WEEK,IFR,";

}  // namespace

// The first two commas end the key and the second field, blanks included. The title runs from the
// first quote after the second comma to the last quote in the line: K,a"b,x"T" gives the second
// field a"b and the title T. With two commas but no such pair of quotes the line still counts as
// an aircraft line, only without a record; with fewer commas it is none.
TEST(ReadAircraftLine, TakesKeySecondFieldAndTheTitleBetweenTheOuterQuotes) {
    const struct {
        std::string line;
        AircraftLine kind;
        TrafficAircraft record;
    } cases[] = {
        {"AC#1,440,\"Boeing 737-400\"", AircraftLine::Record, {"AC#1", "440", "Boeing 737-400"}},
        {"AC#2,300,\"Airbus \"Star\", Lufthansa\" ignored",
         AircraftLine::Record,
         {"AC#2", "300", "Airbus \"Star\", Lufthansa"}},
        {" AC#3 , 12 , \" Dash 8 \" ", AircraftLine::Record, {" AC#3 ", " 12 ", " Dash 8 "}},
        {"K,a\"b,x\"T\"", AircraftLine::Record, {"K", "a\"b", "T"}},
        {"AC#4,1,\"\"", AircraftLine::Record, {"AC#4", "1", ""}},
        {",,\"\"", AircraftLine::Record, {"", "", ""}},
        {"AC#5,1,", AircraftLine::WithoutRecord, {}},
        {"AC#6,1,\"only one quote", AircraftLine::WithoutRecord, {}},
        {"AC#7,\"x\",no quote after the second comma", AircraftLine::WithoutRecord, {}},
        {"AC#8,\"one comma\"", AircraftLine::NotAircraftLine, {}},
        {"no comma at all", AircraftLine::NotAircraftLine, {}},
        {"", AircraftLine::NotAircraftLine, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        TrafficAircraft record;
        EXPECT_EQ(ReadAircraftLine(c.line, record), c.kind);
        // The record is compared only where one was read; what the other two results leave in it
        // is not laid down here.
        if (c.kind == AircraftLine::Record) {
            EXPECT_EQ(record.key, c.record.key);
            EXPECT_EQ(record.secondField, c.record.secondField);
            EXPECT_EQ(record.title, c.record.title);
        }
    }
}

TEST(ReadAircraftFile, KeepsTheFirstOfRepeatedKeysAndCountsEveryAircraftLine) {
    std::istringstream in(
        "AC#1,440,\"Boeing 737-400\"\r\n"
        "AC#2,300,\"Airbus A321\"\n"
        "\r\n"
        "AC#1,999,\"Second AC#1\"\r\n"
        "AC#3,1,no title\r\n"
        "one,comma\r\n"
        "AC#10,7,\"Fokker 100\"");
    std::map<std::string, TrafficAircraft> aircraft;
    // Of the seven lines, the empty one and "one,comma" do not count. The repeated AC#1 and the
    // untitled AC#3 do, and so does AC#10, though no line ending follows it.
    EXPECT_EQ(ReadAircraftFile(in, aircraft), 5u);
    // Has to come before the lookups below, since operator[] would add a missing key and change
    // the size.
    ASSERT_EQ(aircraft.size(), 3u);
    EXPECT_EQ(aircraft["AC#1"].title, "Boeing 737-400");
    EXPECT_EQ(aircraft["AC#1"].secondField, "440");
    EXPECT_EQ(aircraft["AC#2"].title, "Airbus A321");
    EXPECT_EQ(aircraft["AC#10"].title, "Fokker 100");
}

// After five commas come groups of six fields, the sixth being the airport. A group counts once
// its fifth comma is there, so an empty airport still makes a leg, while a trailing comma or a
// group cut off after three fields adds none. Fewer than five commas give a plan without legs.
TEST(ReadFlightPlanLine, SplitsLegGroupsOfSixFieldsAfterThePlanFields) {
    const struct {
        const char* name;
        std::string line;
        std::string key;
        std::vector<std::string> airports;
    } cases[] = {
        {"one leg", kHead + kLeg1, "AC#1", {"LOWW"}},
        {"three legs", kHead + kLeg1 + "," + kLeg2 + "," + kLeg3, "AC#1", {"LOWW", "EDDF", "LIRF"}},
        {"blanks belong to the airport",
         kHead + "0/06:00:00,0/07:10:00,230,F,1021, LOWW ",
         "AC#1",
         {" LOWW "}},
        {"empty airport", kHead + "0/06:00:00,0/07:10:00,230,F,1021,", "AC#1", {""}},
        {"trailing comma", kHead + kLeg1 + ",", "AC#1", {"LOWW"}},
        {"incomplete last group", kHead + kLeg1 + ",0/08:00:00,0/09:25:00,250", "AC#1", {"LOWW"}},
        {"groups starting with empty fields",
         kHead + ",,,,,KSEA,,,,,,KPDX",
         "AC#1",
         {"KSEA", "KPDX"}},
        {"no legs after the plan fields", kHead, "AC#1", {}},
        {"fewer than five commas", "AC#2,N1,100%", "AC#2", {}},
        {"one comma", "AC#3,", "AC#3", {}},
        {"only a comma", ",", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FlightPlan plan;
        ASSERT_TRUE(ReadFlightPlanLine(c.line, plan));
        EXPECT_EQ(plan.line, c.line);
        EXPECT_EQ(plan.aircraftKey, c.key);
        EXPECT_EQ(Airports(plan), c.airports);
    }
    FlightPlan plan;
    // One comma is what makes a plan: "," is accepted with an empty key, while these two lines are
    // refused.
    EXPECT_FALSE(ReadFlightPlanLine("", plan));
    EXPECT_FALSE(ReadFlightPlanLine("no comma", plan));
}

TEST(ReadFlightPlansFile, AppendsOnePlanForEveryLineWithAComma) {
    std::istringstream in(kHead + kLeg1 + "\r\n\r\nnot a plan\nAC#2,x\r\n" + kHead + kLeg1 + "," +
                          kLeg2);
    std::vector<FlightPlan> plans(1);  // what is there stays
    // The result is the number of plans added, 3, not the 4 then in the vector. The empty line and
    // "not a plan" have no comma and are skipped.
    EXPECT_EQ(ReadFlightPlansFile(in, plans), 3u);
    ASSERT_EQ(plans.size(), 4u);
    EXPECT_EQ(plans[1].line, kHead + kLeg1);
    EXPECT_EQ(plans[2].aircraftKey, "AC#2");
    EXPECT_TRUE(plans[2].legs.empty());
    EXPECT_EQ(Airports(plans[3]), (std::vector<std::string>{"LOWW", "EDDF"}));
}

TEST(WriteAircraftLines, WritesEntriesInByteOrderWithCrLfAndReadsBack) {
    std::map<std::string, NewAircraft> aircraft;
    for (int n = 1; n <= 11; ++n) {
        aircraft["AC#" + std::to_string(n)] = {std::to_string(100 + n),
                                               "Plane " + std::to_string(n)};
    }
    // The inner quotes and the comma are written as they are, without escapes; reading back works
    // because the title reaches to the last quote.
    aircraft["AC#3"].title = "Airbus \"Star\", Lufthansa";
    std::ostringstream out;
    WriteAircraftLines(out, aircraft);

    std::string expected;
    // Keys are ordered as text, not by number: AC#10 and AC#11 come before AC#2 because '1' sorts
    // before '2'.
    for (const char* n : {"1", "10", "11", "2", "3", "4", "5", "6", "7", "8", "9"}) {
        const std::string key = std::string("AC#") + n;
        expected += key + "," + aircraft[key].secondField + ",\"" + aircraft[key].title + "\"\r\n";
    }
    EXPECT_EQ(out.str(), expected);

    std::istringstream in(out.str());
    std::map<std::string, TrafficAircraft> read;
    EXPECT_EQ(ReadAircraftFile(in, read), 11u);
    for (const auto& [key, entry] : aircraft) {
        EXPECT_EQ(read[key].secondField, entry.secondField) << key;
        EXPECT_EQ(read[key].title, entry.title) << key;
    }
}

TEST(WritePlanLines, FlushesAfterTheFirstLineAndEveryFiveHundredAfter) {
    std::vector<std::string> lines;
    for (int n = 0; n < 1002; ++n) {
        lines.push_back("AC#" + std::to_string(n) + ",x");
    }
    FlushRecorder recorder;
    std::ostream out(&recorder);
    WritePlanLines(out, lines);
    EXPECT_EQ(recorder.linesAtFlush, (std::vector<size_t>{1, 501, 1001}));
    EXPECT_EQ(recorder.bytes.substr(0, 14), "AC#0,x\r\nAC#1,x");
}

class WriteTrafficFilesTest : public ::testing::Test {
  protected:
    TempDir temp;
    RecordingSink owner;
    std::map<std::string, NewAircraft> aircraft{{"AC#1", {"440", "Boeing 737-400"}},
                                                {"AC#2", {"300", "Airbus A321"}}};
    // AC#2 stands before AC#1 here, against the key order of the map, so the test below also shows
    // that plan lines keep the order they are given in.
    std::vector<std::string> planLines{"AC#2,N1,100%,WEEK,IFR," + kLeg1,
                                       "AC#1,N2,100%,WEEK,IFR," + kLeg2};
};

TEST_F(WriteTrafficFilesTest, ReplacesBothFilesInTheFolderItIsGiven) {
    // Far longer than the new contents, so that a tail left from the old file would show in the
    // comparison.
    WriteFile(temp / "Aircraft.txt", std::string(5000, 'x'));
    WriteFile(temp / "FlightPlans.txt", std::string(5000, 'x'));
    WriteTrafficFiles(aircraft, planLines, WorkingFolder(temp.path()), owner);
    EXPECT_EQ(ReadFile(temp / "Aircraft.txt"),
              "AC#1,440,\"Boeing 737-400\"\r\nAC#2,300,\"Airbus A321\"\r\n");
    EXPECT_EQ(ReadFile(temp / "FlightPlans.txt"), planLines[0] + "\r\n" + planLines[1] + "\r\n");
    EXPECT_TRUE(owner.messages.empty());

    // Nothing to write still gives two files, both empty, rather than leaving the earlier contents
    // or removing them.
    WriteTrafficFiles({}, {}, WorkingFolder(temp.path()), owner);
    EXPECT_EQ(ReadFile(temp / "Aircraft.txt"), "");
    EXPECT_EQ(ReadFile(temp / "FlightPlans.txt"), "");
    EXPECT_FALSE(fs::exists(temp / "aircraft.txt"));
}

// A save that fails hands the failure back, with the reason in its box, and
// leaves the earlier pair as it was: no new file beside an old one, no
// temporary file, no record of the save.
TEST_F(WriteTrafficFilesTest, AFailedSaveSaysWhyAndLeavesTheEarlierPair) {
    const struct {
        const char* what;
        const char* inTheWay;  // a folder in the way, which not even root can open as a file
        // Bytes allowed per file. At 100 the new Aircraft.txt fits with 51 bytes, while the two
        // plan lines need 61 each, 122 together.
        rlim_t fileSizeLimit;
        std::string message;
        std::string reason;
    } cases[] = {
        {"FlightPlans.txt is a folder", "FlightPlans.txt", RLIM_INFINITY,
         "Cannot find flightplans.txt: ", "cannot be written to"},
        {"Aircraft.txt is a folder", "Aircraft.txt", RLIM_INFINITY,
         "Cannot aircraft.txt: ", "cannot be written to"},
        // Room for the new Aircraft.txt, but not for the plans.
        {"the plans do not reach the disk", nullptr, 100,
         "Cannot find flightplans.txt: ", "/FlightPlans.txt: File too large"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir folder;
        WriteFile(folder / "Aircraft.txt", "AC#9,1,\"Old\"\r\n");
        WriteFile(folder / "FlightPlans.txt", "AC#9,N9,100%,WEEK,IFR," + kLeg1 + "\r\n");
        if (c.inTheWay) {
            fs::remove(folder / c.inTheWay);
            fs::create_directory(folder / c.inTheWay);
        }
        // One entry for each name in the folder, with the file's contents or "/" for a folder, so
        // that an added, lost or changed file makes the two lists differ.
        std::vector<std::string> before;
        for (const auto& entry : fs::directory_iterator(folder.path())) {
            before.push_back(entry.path().filename().string() + " " +
                             (entry.is_regular_file() ? ReadFile(entry.path()) : "/"));
        }
        RecordingSink sink;
        // Starts as complete, so that the check below can pass only through the outcome the save
        // hands back. It is declared outside the block because the limit is meant for the save
        // alone.
        StageOutcome saved = StageOutcome::Complete();
        {
            FileSizeLimit limit(c.fileSizeLimit);
            saved = WriteTrafficFiles(aircraft, planLines, WorkingFolder(folder.path()), sink);
        }
        EXPECT_FALSE(saved.complete());
        // One box for the whole save, whichever of the two files failed.
        ASSERT_EQ(sink.messages.size(), 1u);
        EXPECT_TRUE(sink.messages[0].text.starts_with(c.message)) << sink.messages[0].text;
        EXPECT_NE(sink.messages[0].text.find(c.reason), std::string::npos) << sink.messages[0].text;
        std::vector<std::string> after;
        for (const auto& entry : fs::directory_iterator(folder.path())) {
            after.push_back(entry.path().filename().string() + " " +
                            (entry.is_regular_file() ? ReadFile(entry.path()) : "/"));
        }
        // Directory entries come in no fixed order, so both lists are sorted before they are
        // compared.
        std::sort(before.begin(), before.end());
        std::sort(after.begin(), after.end());
        EXPECT_EQ(after, before);
    }
}

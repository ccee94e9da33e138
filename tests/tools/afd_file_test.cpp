/*
 * Tests the binary airport directory format and the scenery text made from it. Most tests start
 * from SampleDirectory, turn it into bytes with WriteAfdFile, and then read those bytes back,
 * damage them, or convert the content to text. Reader and writer are held to the same rules: what
 * one refuses the other must refuse, and what the reader accepts must be written back byte for
 * byte. The expected offsets and sizes in the messages follow from the sample, so a change to it
 * changes them too.
 */
#include "tools/formats/afd_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <stdexcept>

#include "airports/scenery_text.h"
#include "tests/tools/damaged_files.h"

namespace {

// The names form a tree flattened in order: an airport entry belongs to the nearest region,
// country, state and city entries before it, and a new higher level ends the lower ones. The
// airport entry's number ties it to the list of airports. The sample covers a missing state, an
// empty city name, an airport directly below a region, a negative number and elevation, double
// quotes and a non-ASCII byte.
AfdFile SampleDirectory() {
    AfdFile file;
    file.airports = {
        {17, "KSEA", 47.449667, -122.309333, 433},
        {18, "KBFI", 47.53, -122.301944, 21},
        {40, "EHAM", 52.308601, 4.76389, -11},
        {-3, "SBGR", -23.435556, -46.473056, 2459},
    };
    file.names = {
        {AfdLevel::Region, 1, "North America"},
        {AfdLevel::Country, 2, "United States"},
        {AfdLevel::State, 3, "Washington"},
        {AfdLevel::City, 4, "Seattle"},
        {AfdLevel::Airport, 17, "Seattle-Tacoma International Airport"},
        {AfdLevel::Airport, 18, "Warren \"Bud\" Field"},
        {AfdLevel::Region, 5, "Europe"},
        {AfdLevel::Country, 6, "Netherlands"},
        {AfdLevel::City, 7, ""},
        {AfdLevel::Airport, 40, "Amsterdam Airport Schiphol"},
        {AfdLevel::Region, 8, "South America"},
        {AfdLevel::Airport, -3, "S\xE3o Paulo/Guarulhos"},
    };
    return file;
}

// Stores the low byte first, as the file does: 2 becomes 02 00. Both bytes must lie inside the
// string.
void PatchU16(std::string& bytes, size_t offset, uint16_t value) {
    bytes[offset] = static_cast<char>(value);
    bytes[offset + 1] = static_cast<char>(value >> 8);
}

}  // namespace

TEST(AfdFile, ReadsBackEveryFieldItWrote) {
    AfdFile written = SampleDirectory();
    std::string bytes = WriteAfdFile(written);
    ASSERT_EQ(bytes.substr(0, 4), "VAFD");

    AfdFile read;
    std::string error;
    ASSERT_TRUE(ReadAfdFile(bytes, read, error)) << error;
    ASSERT_EQ(read.airports.size(), written.airports.size());
    for (size_t i = 0; i < read.airports.size(); ++i) {
        EXPECT_EQ(read.airports[i].number, written.airports[i].number);
        EXPECT_EQ(read.airports[i].icao, written.airports[i].icao);
        // Compared without a tolerance, since a coordinate is stored as all 8 bytes of its double
        // and nothing may be rounded.
        EXPECT_EQ(read.airports[i].latitude, written.airports[i].latitude);
        EXPECT_EQ(read.airports[i].longitude, written.airports[i].longitude);
        EXPECT_EQ(read.airports[i].elevationFeet, written.airports[i].elevationFeet);
    }
    ASSERT_EQ(read.names.size(), written.names.size());
    for (size_t i = 0; i < read.names.size(); ++i) {
        EXPECT_EQ(read.names[i].level, written.names[i].level);
        EXPECT_EQ(read.names[i].number, written.names[i].number);
        EXPECT_EQ(read.names[i].name, written.names[i].name);
    }
    EXPECT_EQ(WriteAfdFile(read), bytes);
}

TEST(AfdFile, RefusesDamagedFilesWithAReason) {
    const std::string good = WriteAfdFile(SampleDirectory());
    const size_t firstAirport = 20;
    // Adds up the airport records: number 4, length 1, the ICAO id, two coordinates of 8 and
    // elevation 4. With four-letter ids that is 29 bytes each, so the names start at 20 + 4 * 29 =
    // 136, the offset seen in the messages below.
    const size_t firstName = [&] {
        size_t offset = firstAirport;
        for (const AfdAirport& airport : SampleDirectory().airports) {
            offset += 4 + 1 + airport.icao.size() + 8 + 8 + 4;
        }
        return offset;
    }();
    // Each change works on a new copy of the good bytes, so a case carries only its own damage.
    auto patched = [&](auto change) {
        std::string bytes = good;
        change(bytes);
        return bytes;
    };
    // The header holds the mark at 0, the version at 4, a reserved field at 6, the file size at 8
    // and the airport count at 12. In an airport record the id length is at 4 and, after a
    // four-letter id, the latitude at 9; eight 0xFF bytes there make a NaN. In a name entry the
    // level is at 0 and the length at 5. The exact reasons also fix the order of the checks: an
    // empty file fails on the mark, not on its length.
    const struct {
        const char* what;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"empty", "", "not an airport directory file (no VAFD mark at the start)"},
        {"wrong magic", patched([](std::string& b) { b[0] = 'X'; }),
         "not an airport directory file (no VAFD mark at the start)"},
        {"inside the header", good.substr(0, 11), "file ends inside its 20-byte header (11 bytes)"},
        {"wrong version", patched([](std::string& b) { PatchU16(b, 4, 2); }),
         "format version 2 is not supported (expected 1)"},
        {"reserved field", patched([](std::string& b) { PatchU16(b, 6, 1); }),
         "reserved header field is 1, expected 0"},
        {"cut short", good.substr(0, good.size() - 1),
         "header gives a size of 392 bytes, the file has 391"},
        {"counts too large", patched([](std::string& b) { PatchU32(b, 12, 0x10000000); }),
         "header counts 268435456 airports and 12 names, more than the file can hold"},
        {"ICAO length too long",
         patched([&](std::string& b) { b[firstAirport + 4] = static_cast<char>(0xFF); }),
         "airport 1 of 4 (offset 20): ICAO id of 255 bytes, expected 1 to 8"},
        {"name length past the end",
         patched([&](std::string& b) { PatchU16(b, firstName + 5, 0xFFFF); }),
         "name entry 1 of 12 (offset 136) runs past the end of the file"},
        {"unknown level", patched([&](std::string& b) { b[firstName] = 6; }),
         "name entry 1 of 12 (offset 136): level 6, expected 1 to 5"},
        {"latitude not a number",
         patched([&](std::string& b) { std::memset(&b[firstAirport + 9], 0xFF, 8); }),
         "airport 1 of 4 (offset 20): latitude is not a number from -90 to 90"},
        {"trailing bytes", patched([](std::string& b) {
             b += "xy";
             // The size field must grow along with the file, from 392 to 394; otherwise the size
             // check would refuse the copy before the trailing bytes are noticed.
             PatchU32(b, 8, static_cast<uint32_t>(b.size()));
         }),
         "2 unexpected bytes after the last record"},
    };
    for (const auto& c : cases) {
        AfdFile file;
        // One entry put in beforehand shows whether a failed read cleared or filled the caller's
        // object.
        file.names.push_back({});
        std::string error;
        EXPECT_FALSE(ReadAfdFile(c.bytes, file, error)) << c.what;
        EXPECT_EQ(error, c.reason) << c.what;
        EXPECT_EQ(file.names.size(), 1u) << c.what << ": the output was touched";
    }
}

TEST(AfdFile, WriterRefusesContentTheReaderWouldRefuse) {
    // The messages count from 1, so a change to airports[1] is reported as airport 2. The name of
    // 65536 bytes is one more than its 16-bit length field can express.
    const struct {
        const char* what;
        void (*change)(AfdFile&);
        const char* reason;
    } cases[] = {
        {"empty ICAO", [](AfdFile& f) { f.airports[1].icao = ""; },
         "airport 2: ICAO id of 0 bytes, expected 1 to 8"},
        {"ICAO with a blank", [](AfdFile& f) { f.airports[0].icao = "K SE"; },
         "airport 1: ICAO id holds a blank, control, quote, comma or non-ASCII byte"},
        {"ICAO with a quote", [](AfdFile& f) { f.airports[0].icao = "K\"SE"; },
         "airport 1: ICAO id holds a blank, control, quote, comma or non-ASCII byte"},
        {"longitude out of range", [](AfdFile& f) { f.airports[2].longitude = 180.5; },
         "airport 3: longitude is not a number from -180 to 180"},
        {"name with a line end", [](AfdFile& f) { f.names[3].name = "Sea\r\nttle"; },
         "name entry 4: name holds a NUL, CR or LF byte"},
        {"overlong name", [](AfdFile& f) { f.names[0].name.assign(65536, 'x'); },
         "name entry 1: name of 65536 bytes, at most 65535"},
    };
    for (const auto& c : cases) {
        AfdFile file = SampleDirectory();
        c.change(file);
        std::string error;
        EXPECT_FALSE(CheckAfdFile(file, error)) << c.what;
        EXPECT_EQ(error, c.reason) << c.what;
        // The check reports through its result and the writer by throwing, so refused content
        // never becomes bytes.
        EXPECT_THROW(WriteAfdFile(file), std::invalid_argument) << c.what;
    }
}

TEST(SceneryText, GivesTheImportEveryAirportInItsPlace) {
    std::istringstream text(WriteSceneryText(SampleDirectory()));
    AirportDirectory directory;
    ReadSceneryText(text, directory);

    const std::string america = "North America";
    const std::string states = "United States";
    // KBFI has no city entry of its own and shares Seattle with KSEA. No state follows
    // Netherlands, which gives "Default". South America holds its airport directly, so the country
    // is empty and Netherlands is not carried over from Europe.
    EXPECT_EQ(
        directory.airportIndex(),
        (AirportIndex{
            {"KSEA",
             {"Seattle-Tacoma International Airport", "Seattle", "Washington", states, america}},
            // SCASM strings cannot hold a double quote.
            {"KBFI", {"Warren 'Bud' Field", "Seattle", "Washington", states, america}},
            {"EHAM", {"Amsterdam Airport Schiphol", "", "Default", "Netherlands", "Europe"}},
            {"SBGR", {"S\xE3o Paulo/Guarulhos", "", "Default", "", "South America"}},
        }));
}

TEST(SceneryText, EndsEveryLineWithCrLfAndPutsContainersBeforeTheNameList) {
    std::string text = WriteSceneryText(SampleDirectory());
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) {
        // Stops before at - 1 could wrap around on a text that begins with a line feed.
        ASSERT_GT(at, 0u);
        EXPECT_EQ(text[at - 1], '\r') << "bare LF at byte " << at;
    }
    // Comparing the last container with the first name list covers all the containers between.
    // With no container at all, rfind gives npos and the comparison fails.
    EXPECT_LT(text.rfind("Container( APT "), text.find("NameList( "));
    EXPECT_NE(text.find("Container( APT 17 )\r\n"
                        "    Position( 47.449667 -122.309333 )\r\n"
                        "    ICAO_ID( \"KSEA\" )\r\n"
                        "    Elevation( 433 )\r\n"
                        "EndC\r\n"),
              std::string::npos)
        << text;
}

// A directory without airports or names is still a valid file with a header, unlike a file of no
// bytes, which the reader refuses.
TEST(SceneryText, AnEmptyFileGivesAnEmptyNameList) {
    std::string bytes = WriteAfdFile(AfdFile{});
    AfdFile file;
    std::string error;
    ASSERT_TRUE(ReadAfdFile(bytes, file, error)) << error;
    EXPECT_EQ(WriteSceneryText(file),
              "; scdis: airport directory, format 1\r\nNameList( 0 )\r\nEndNL\r\n");
}

// Damaged copies of a good file: every length of it, and random bit flips.
// Whatever the reader accepts must be a file the writer gives back unchanged.
TEST(AfdFile, DamagedCopiesAreRefusedOrReadExactly) {
    const std::string good = WriteAfdFile(SampleDirectory());
    auto check = [](const std::string& bytes) {
        AfdFile file;
        std::string error;
        // A flipped bit may still leave a valid file, for instance with another elevation, so
        // acceptance is no failure in itself. Writing it back must then give the same bytes, which
        // shows that the reader dropped or altered nothing.
        if (ReadAfdFile(bytes, file, error)) {
            EXPECT_EQ(WriteAfdFile(file), bytes);
            // The text is not looked at; the conversion only has to get through whatever content
            // the reader let in.
            WriteSceneryText(file);
        } else {
            EXPECT_FALSE(error.empty());
        }
    };
    ForEachDamagedCopy(good, 20240611, check);
}

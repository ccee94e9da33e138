/*
 * Tests how the text of an aircraft.cfg becomes a model with its variations, from the splitting of
 * one line up to the counts over a whole catalogue. Most parsing tests feed text through a stream
 * and compare the model as a single string, so that a wrong field shows in one readable
 * difference. The lookup test goes to disk through a temporary Wine prefix, and separates a folder
 * without an aircraft from one whose file cannot be used. The remaining tests call the splitting,
 * storing and counting functions directly on values built in memory.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "aircraft/aircraft_import.h"
#include "tests/support/failing_buffer.h"
#include "tests/support/test_support.h"
#include "tests/support/wine_prefix.h"

using testing_support::FailingBuffer;
using testing_support::ScopedEnv;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

// The model as one text: "'type' 'model'", then one line per entry in
// title order: title|airline|id|manufacturer|type|variation.
std::string Describe(const AircraftModel& model) {
    std::string text = "'" + model.atcType + "' '" + model.atcModel + "'";
    // Prints the map key and leaves out entry.title, location and useForAi;
    // EveryEntryNamesTheFileItCameFrom checks those.
    for (const auto& [title, entry] : model.variations) {
        text += "\n" + title + "|" + entry.atcAirline + "|" + entry.atcId + "|" +
                entry.uiManufacturer + "|" + entry.uiType + "|" + entry.uiVariation;
    }
    return text;
}

// A literal with the zero bytes inside it.
template <size_t N>
std::string Bytes(const char (&literal)[N]) {
    // N counts the literal's closing zero, so "a\0b" has N = 4 and gives three characters.
    // Building from a plain pointer would stop at the first zero inside.
    return std::string(literal, N - 1);
}

// Parses text that must be readable. A failure is recorded with EXPECT, so the model is still
// returned and the caller's comparison runs too.
AircraftModel Read(const std::string& text) {
    std::istringstream in(text);
    AircraftModel model;
    std::string error;
    EXPECT_TRUE(ReadAircraftConfig(in, "C:\\FS2002\\AIRCRAFT\\b737_400", model, error)) << error;
    return model;
}

// Reads folder\aircraft.cfg below C:\FS2002\AIRCRAFT; `error` empty when read.
std::optional<AircraftModel> ReadFolder(const std::string& folder, std::string& error) {
    // Three outcomes are possible: a model, no model with an empty error (no aircraft there), and
    // no model with an error. Callers need both the result and `error` to tell the last two apart.
    std::optional<AircraftModel> model;
    // Cleared here, so one string can serve several calls without an earlier message passing for a
    // new one.
    error.clear();
    if (!ReadAircraftConfig("C:\\FS2002\\AIRCRAFT\\" + folder, model, error)) {
        EXPECT_FALSE(error.empty());
    }
    return model;
}

}  // namespace

// Each row is a whole file and the Describe text expected of it. In the first row [fltsim.1] sets
// only a title, so its other five fields come from [fltsim.0]; it is still listed first, because
// the map sorts "Boeing 737 New" before "Boeing 737 Speedbird". In the [General] row no atc_id is
// ever set, which leaves the empty field between SKY and Cessna.
TEST(ReadAircraftConfig, ReadsOddLinesAsTheSimulatorDoes) {
    const struct {
        const char* what;
        // A std::string rather than a pointer, because one row has a zero byte inside its text.
        std::string text;
        std::string expected;
    } cases[] = {
        {"a section without its own values takes those of the section before",
         "[fltsim.0]\ntitle=Boeing 737 Speedbird\natc_airline=Speedbird\natc_id=G-DOCA\n"
         "ui_manufacturer=Boeing\nui_type=737-400\nui_variation=British Airways\n"
         "[fltsim.1]\ntitle=Boeing 737 New\n",
         "'' ''\nBoeing 737 New|Speedbird|G-DOCA|Boeing|737-400|British Airways\n"
         "Boeing 737 Speedbird|Speedbird|G-DOCA|Boeing|737-400|British Airways"},
        {"keys ignore case, values keep theirs",
         "[General]\r\natc_type=Boeing\r\nATC_Model=B737\r\n", "'Boeing' 'B737'"},
        {"a title of one character, or none, stores nothing",
         "[fltsim.0]\ntitle=X\natc_airline=A\n[fltsim.1]\n=Nameless\ntitle=\n", "'' ''"},
        {"a comment after the value is cut off", "[fltsim.0]\nTITLE = Boeing 737 // old\n",
         "'' ''\nBoeing 737|||||"},
        {"commented-out headers stay closed; blanks around a header do not matter",
         "//[fltsim.0]\ntitle=Hidden One\n;[fltsim.1]\ntitle=Hidden Two\n  [FLTSIM.2]  \n"
         "title=Shown\n",
         "'' ''\nShown|||||"},
        {"values set in [General] pass to the next variation, a title there is one",
         "[General]\natc_type=Cessna\ntitle=Cessna General\natc_airline=SKY\n"
         "ui_manufacturer=Cessna\nui_type=172\nui_variation=White\n[fltsim.5]\ntitle=Cessna 172\n",
         "'Cessna' ''\nCessna 172|SKY||Cessna|172|White\nCessna General|SKY||Cessna|172|White"},
        {"a repeated title keeps the first section's values",
         "[fltsim.0]\ntitle=Same\nui_variation=Old\n[fltsim.1]\ntitle=Same\nui_variation=New\n",
         "'' ''\nSame|||||Old"},
        {"no paint section: a model without variations",
         "[General]\natc_type=Piper\natc_model=PA-28\n\n[WEIGHT_AND_BALANCE]\nmax_gross_weight="
         "2550\n",
         "'Piper' 'PA-28'"},
        {"keys of other sections are not read",
         "[fltsim.0]\ntitle=Real One\n[Views]\ntitle=Not A Paint\natc_type=Nope\n",
         "'' ''\nReal One|||||"},
        {"a line naming FLTSIM outside a section opens one without being read",
         "[Views]\nfltsim_title=Ignored Value\ntitle=Opened\n", "'' ''\nOpened|||||"},
        {"inside a section a value naming GENERAL is only a value",
         "[General]\natc_type=General Dynamics\natc_model=F-16\n", "'General Dynamics' 'F-16'"},
        {"ATC_TYPE in a paint section sets the model's, the last one wins",
         "[General]\natc_type=First\n[fltsim.0]\ntitle=Paint\natc_type=Second\n",
         "'Second' ''\nPaint|||||"},
        {"a ';' after the value belongs to it", "[fltsim.0]\ntitle=Abc\natc_airline=Speedbird ;x\n",
         "'' ''\nAbc|Speedbird ;x||||"},
        {"tabs, form feeds and vertical tabs are blanks; no line end at the end",
         "\t[fltsim.0]\r\n\ttitle =\tTab Title\t\r\n\f\nui_type= 747\v",
         "'' ''\nTab Title||||747|"},
        {"the header line is not read for a key", "[fltsim.0] title=On Header\nui_variation=V\n",
         "'' ''"},
        {"bytes that are no text are kept as read",
         Bytes("[fltsim.0]\ntitle=\xC4\xD6 \0x\nui_variation=\xFF\n"),
         Bytes("'' ''\n\xC4\xD6 \0x|||||\xFF")},
        {"an empty file", "", "'' ''"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Describe(Read(c.text)), c.expected) << c.what;
    }
}

// The stream has no file name of its own, so the location must be built from the folder passed in
// and the fixed name aircraft.cfg.
TEST(ReadAircraftConfig, EveryEntryNamesTheFileItCameFrom) {
    const AircraftModel model = Read("[fltsim.0]\ntitle=One\n[fltsim.1]\ntitle=Two\n");
    ASSERT_EQ(model.variations.size(), 2u);
    for (const auto& [title, entry] : model.variations) {
        EXPECT_EQ(entry.title, title);
        EXPECT_EQ(entry.location, "C:\\FS2002\\AIRCRAFT\\b737_400\\aircraft.cfg");
        EXPECT_TRUE(entry.useForAi);
    }
    // Reading a file leaves the category empty; it is ImportAircraft that gives each model one.
    EXPECT_EQ(model.category, "");
}

// The stream gives one complete section and the start of a second, then fails. Taken for the end
// of the file, that would store a shortened model, with "Cut" as a title, and report success.
TEST(ReadAircraftConfig, AReadErrorIsNoEndOfFile) {
    FailingBuffer buffer =
        FailingBuffer::GivingOnly("[fltsim.0]\ntitle=Half Read\n[fltsim.1]\ntitle=Cut");
    std::istream in(&buffer);
    AircraftModel model;
    std::string error;
    EXPECT_FALSE(ReadAircraftConfig(in, "C:\\FS2002\\AIRCRAFT\\broken", model, error))
        << "a read error passed for the end of the file";
    EXPECT_EQ(error,
              "Cannot read C:\\FS2002\\AIRCRAFT\\broken\\aircraft.cfg: Input/output error. Import "
              "has failed.");
}

TEST(ReadAircraftConfig, OpensTheFileInAnyCaseAndOnlyAFile) {
    TempDir dir;
    const std::filesystem::path prefix = testing_support::MakeWinePrefix(dir / "prefix");
    const std::filesystem::path aircraft = prefix / "drive_c" / "FS2002" / "Aircraft";
    // File name, header and key are all in capitals, and the folder on disk is "Aircraft" while
    // ReadFolder asks for "AIRCRAFT", so the whole path has to be matched without regard to case.
    WriteFile(aircraft / "Upper" / "AIRCRAFT.CFG", "[FLTSIM.0]\r\nTITLE=Upper Case\r\n");
    std::filesystem::create_directories(aircraft / "Folder" / "aircraft.cfg");
    std::filesystem::create_directories(aircraft / "Pipe");
    // Asserted, because without the pipe this folder would be just another empty one and the
    // refusal below would fail for the wrong reason.
    ASSERT_EQ(::mkfifo((aircraft / "Pipe" / "aircraft.cfg").c_str(), 0600), 0);
    // These two names are separate files only on a file system that tells letter case apart.
    WriteFile(aircraft / "Both" / "aircraft.cfg", "[fltsim.0]\r\ntitle=Lower\r\n");
    WriteFile(aircraft / "Both" / "Aircraft.cfg", "[fltsim.0]\r\ntitle=Mixed\r\n");
    std::filesystem::create_directories(aircraft / "Empty");
    std::filesystem::create_directories(aircraft / "Dangling");
    std::filesystem::create_symlink("/nonexistent/aircraft.cfg",
                                    aircraft / "Dangling" / "aircraft.cfg");
    ScopedEnv wine("WINEPREFIX", prefix.string());

    std::string error;
    const std::optional<AircraftModel> model = ReadFolder("Upper", error);
    // The assertions down to the count stop the test before an empty optional is dereferenced or
    // at() throws on a missing title.
    ASSERT_EQ(error, "");
    ASSERT_TRUE(model.has_value());
    ASSERT_EQ(model->variations.count("Upper Case"), 1u);
    // The editor opens this path through the same resolver.
    EXPECT_EQ(model->variations.at("Upper Case").location,
              "C:\\FS2002\\AIRCRAFT\\Upper\\aircraft.cfg");

    // No aircraft.cfg, or a link to none: a folder without an aircraft.
    for (const char* folder : {"Empty", "Nowhere", "Dangling"}) {
        // "Nowhere" was never created, so a missing folder has to give the same answer as one
        // without the file.
        EXPECT_FALSE(ReadFolder(folder, error)) << folder;
        EXPECT_EQ(error, "") << folder;
    }
    // A folder opens on Linux and a named pipe would wait for a writer:
    // neither is an aircraft.cfg, and which of two names Windows would open
    // is not known. Each is an error that names the file.
    const struct {
        const char* folder;
        std::string names;
    } refused[] = {
        {"Folder", (aircraft / "Folder" / "aircraft.cfg").string() + " is not a regular file"},
        {"Pipe", (aircraft / "Pipe" / "aircraft.cfg").string() + " is not a regular file"},
        {"Both", (aircraft / "Both" / "aircraft.cfg").string() + " and " +
                     (aircraft / "Both" / "Aircraft.cfg").string() + " differ only in letter case"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.folder);
        EXPECT_FALSE(ReadFolder(c.folder, error)) << "read as an aircraft folder";
        // Searched for rather than compared whole, so the words around the named file may change
        // without breaking the test.
        EXPECT_NE(error.find(c.names), std::string::npos) << error;
    }
}

TEST(SplitKeyValue, SplitsAtTheFirstEqualsSign) {
    const struct {
        const char* line;
        const char* key;
        const char* value;
    } pairs[] = {
        {"title=Boeing", "title", "Boeing"},
        {"  Key  =  Value  ", "Key", "Value"},
        {"\tk\t=\tv\r", "k", "v"},
        {"k=v // c // d", "k", "v"},
        {"texture=http://host", "texture", "http:"},
        {"k=v ;x", "k", "v ;x"},
        {"a=b=c", "a", "b=c"},
        {"k=", "k", ""},
        {"=v", "", "v"},
        {"==", "", "="},
        {"k//x=v", "k//x", "v"},
    };
    for (const auto& p : pairs) {
        const std::optional<KeyValue> pair = SplitKeyValue(p.line);
        ASSERT_TRUE(pair.has_value()) << p.line;
        EXPECT_EQ(pair->key, p.key) << p.line;
        EXPECT_EQ(pair->value, p.value) << p.line;
    }
    // A line gives no pair when it has no equals sign, when both sides are blank, or when its
    // first character after any blanks is ';'. One empty side alone is accepted, as "k=" and "=v"
    // above show.
    for (const char* line : {"", "=", "  =  ", ";k=v", "  ;k=v", "no equals sign"}) {
        EXPECT_FALSE(SplitKeyValue(line).has_value()) << "'" << line << "'";
    }
}

// Storing clears the title but leaves the other fields, and that is how a later section takes over
// values it does not set itself.
TEST(StoreVariation, ClearsOnlyTheTitleAndKeepsTheFirstOfATitle) {
    AircraftModel model;
    // The initialisers go by position: airline, id, manufacturer, type, variation, and the title
    // last.
    PendingVariation pending{"Speedbird", "G-BNLN", "Boeing", "747-400", "BA", "Boeing 747 BA"};
    StoreVariation(pending, "C:\\FS2002\\AIRCRAFT\\b747", model);
    EXPECT_EQ(pending.title, "");
    EXPECT_EQ(pending.airline, "Speedbird");
    EXPECT_EQ(pending.variation, "BA");

    // The same title again, with another variation and from another folder. Neither may replace
    // what the first call stored.
    pending.title = "Boeing 747 BA";
    pending.variation = "Landor";
    StoreVariation(pending, "C:\\FS2002\\AIRCRAFT\\other", model);
    // Asserted before at(), which throws when the title is not there.
    ASSERT_EQ(model.variations.size(), 1u);
    const AircraftEntry& entry = model.variations.at("Boeing 747 BA");
    EXPECT_EQ(entry.uiVariation, "BA");
    EXPECT_EQ(entry.location, "C:\\FS2002\\AIRCRAFT\\b747\\aircraft.cfg");
}

namespace {

// Holds just the fields the counting rows vary, with the title as the key of the entry.
struct Paint {
    const char* title;
    const char* airline;
    const char* variation;
};

// Builds a model without parsing; id, manufacturer, type and location keep their defaults.
AircraftModel Model(const char* type, const char* atcModel, std::vector<Paint> paints = {}) {
    AircraftModel model;
    model.atcType = type;
    model.atcModel = atcModel;
    for (const Paint& paint : paints) {
        // Unlike StoreVariation, a repeated title here would overwrite the earlier entry, so the
        // titles within one model must differ.
        AircraftEntry& entry = model.variations[paint.title];
        entry.title = paint.title;
        entry.atcAirline = paint.airline;
        entry.uiVariation = paint.variation;
    }
    return model;
}

}  // namespace

// Worked through for the last row: the airlines are "Speedbird", "SPEEDBIRD" and the empty one, 3;
// the models "Boeing B737" and "Cessna 172", 2; the variations "BA", the empty one and "White", 3.
// In the key row "A B" with "C" and "A" with "B C" both join to "A B C", and "A BC" is the second
// model.
TEST(CountCatalogue, CountsDistinctTextsByteForByte) {
    const struct {
        const char* what;
        std::vector<AircraftModel> models;
        // The underscore keeps the expected number of models apart from the `models` put in.
        size_t airlines, models_, variations;
    } cases[] = {
        {"an empty catalogue", {}, 0, 0, 0},
        {"case makes two models; two folders of one type and model are one",
         {Model("Boeing", "B737"), Model("BOEING", "B737"), Model("Boeing", "B737")},
         0,
         2,
         0},
        {"the model key is type, one blank, model",
         {Model("A B", "C"), Model("A", "B C"), Model("A", "BC")},
         0,
         2,
         0},
        {"a model without ATC identity or entries still counts", {Model("", "")}, 0, 1, 0},
        {"the empty airline and the empty variation count once each",
         {Model("Boeing", "B737",
                {{"One", "Speedbird", "BA"}, {"Two", "SPEEDBIRD", ""}, {"Three", "", "BA"}}),
          Model("Cessna", "172", {{"Four", "", ""}, {"Five", "Speedbird", "White"}})},
         3,
         2,
         3},
    };
    for (const auto& c : cases) {
        const CatalogueCounts counts = CountCatalogue(c.models);
        EXPECT_EQ(counts.airlines, c.airlines) << c.what;
        EXPECT_EQ(counts.models, c.models_) << c.what;
        EXPECT_EQ(counts.variations, c.variations) << c.what;
    }
}

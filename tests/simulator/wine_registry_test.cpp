/*
 * Tests of the registry reader: a text goes through ReadWineRegistry into a WineRegistry, which is
 * then asked for keys and values with FindKey and FindValue. Small helpers wrap single value lines
 * in a valid header and key, so that a case holds just the part it is about. The tests cover
 * escapes, value types, repeated keys and broken lines. The last two see that a file without its
 * header is refused and that randomly damaged text gets the reader to an end without a crash.
 */
#include "simulator/wine_registry.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "tests/support/wine_prefix.h"

using testing_support::kSimulatorKey;
using testing_support::SystemRegWithKey;

namespace {

// Parses a text that has to be accepted. EXPECT rather than ASSERT, since ASSERT returns without a
// value and cannot stand in a function that returns one; a refused text is reported and what was
// read still goes back.
WineRegistry Read(const std::string& text) {
    WineRegistry registry;
    std::istringstream in(text);
    EXPECT_TRUE(ReadWineRegistry(in, registry));
    return registry;
}

// The value `name` of the one key "[K]" in a file made of `lines`.
std::optional<RegistryValue> ValueOf(const std::string& lines, const std::string& name) {
    // The header line has to be there or the reader refuses the text; `lines` bring their own line
    // feeds.
    const WineRegistry registry = Read("WINE REGISTRY Version 2\n[K] 1\n" + lines);
    const RegistryKey* key = registry.FindKey("K");
    const RegistryValue* value = key ? key->FindValue(name) : nullptr;
    // Copied out, because the pointer leads into the local registry, which is gone on return. A
    // missing key and a missing value both give nullopt.
    return value ? std::optional<RegistryValue>(*value) : std::nullopt;
}

// Takes a view with its length, so zero bytes inside the data are kept.
std::vector<unsigned char> Bytes(std::string_view bytes) {
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

}  // namespace

// The escapes are hexadecimal UTF-16 units or octal bytes: \x20ac is the euro sign, 0x80 in
// Windows-1252, and \101\60\1 gives 65, 48 and 1, thus "A0" and a byte 1. An escape the reader
// does not know loses just its backslash, so \q becomes q. Raw bytes that form valid UTF-8 are
// converted, C3 A9 to E9, while a lone E9 stays as it is.
TEST(WineRegistry, DecodesWineEscapesIntoWindows1252Text) {
    const struct {
        const char* escaped;
        // A std::string rather than a pointer, because one expected text has a zero byte inside
        // and needs its length of 8 given.
        std::string text;
    } cases[] = {
        {R"(C:\\FS2002\\)", "C:\\FS2002\\"},
        {R"(say \"hi\")", "say \"hi\""},
        {R"(\x00e9t\x00e9 \x20ac \xfc)", "\xE9t\xE9 \x80 \xFC"},
        {R"(\x0041B)", "AB"},           // four digits at most: Wine pads when a hex digit follows
        {R"(\x4e2d)", "\xE4\xB8\xAD"},  // not in Windows-1252: UTF-8
        {R"(\xd83d\xde00)", "\xF0\x9F\x98\x80"},  // a surrogate pair: one UTF-8 character
        {R"(\xd800x)", "?x"},                     // a lone surrogate
        {R"(\xg)", "xg"},
        {R"(a\n\r\t\a\e\0b)", std::string("a\n\r\t\a\x1B\0b", 8)},
        {R"(\101\60\1)", "A0\x01"},
        {R"(\[\]\q)", "[]q"},
        {"\xC3\xA9 raw UTF-8", "\xE9 raw UTF-8"},
        {"\xE9 raw Latin-1", "\xE9 raw Latin-1"},
    };
    for (const auto& c : cases) {
        const auto value = ValueOf(std::string("\"V\"=\"") + c.escaped + "\"\n", "V");
        // Stops here when the line was dropped, before the empty optional would be dereferenced.
        ASSERT_TRUE(value) << c.escaped;
        EXPECT_EQ(value->type, kRegSz) << c.escaped;
        EXPECT_EQ(value->text, c.text) << c.escaped;
    }
}

TEST(WineRegistry, ReadsEveryValueTypeWineWrites) {
    // Carriage returns end the lines throughout, even after the backslash that continues the hex
    // value, and none may end up in a name or value.
    const WineRegistry registry = Read(
        "WINE REGISTRY Version 2\r\n"
        ";; All keys relative to \\\\Machine\r\n"
        "#arch=win64\r\n"
        "[Software\\\\Classes\\\\Types] 1703845112\r\n"
        "#time=1da3a5b2c4d5e6f\r\n"
        "#class=\"Shell\"\r\n"
        "@=\"default\"\r\n"
        "\"Plain\" = str:\"also plain\"\r\n"
        "\"Expand\"=str(2):\"%SystemRoot%\\\\system32\"\r\n"
        "\"Multi\"=str(7):\"one\\0two\\0\"\r\n"
        "\"Blob\"=hex:01,02,ff,\\\r\n"
        "  10,20\r\n"
        "\"HexString\"=hex(1):43,00,3a,00,5c,00,00,00\r\n"
        "\"HexExpand\"=hex(2):25,00,41,00,25,00,00,00\r\n"
        "\"Empty\"=hex:\r\n"
        "\"Number\"=dword:0000012c\r\n");
    // The lookup differs from the file in case, has a doubled backslash in the middle and one at
    // the end, and still has to find the key.
    const RegistryKey* key = registry.FindKey("software\\CLASSES\\\\types\\");
    ASSERT_NE(key, nullptr);
    // The stored name keeps the file's spelling, with its escaped backslashes undone.
    EXPECT_EQ(key->name, "Software\\Classes\\Types");
    const struct {
        const char* name;
        uint32_t type;
        std::string text;
        // Raw bytes expected. For the default value they are UTF-16LE with the terminator: 7
        // letters and a zero, 16 bytes. The dword 0000012c is 300, lowest byte first: 2C 01 00 00.
        std::vector<unsigned char> data;
    } cases[] = {
        {"", kRegSz, "default", Bytes(std::string_view("d\0e\0f\0a\0u\0l\0t\0\0\0", 16))},
        {"plain", kRegSz, "also plain", {}},
        {"Expand", kRegExpandSz, "%SystemRoot%\\system32", {}},
        {"Multi", kRegMultiSz, std::string("one\0two\0", 8), {}},
        {"Blob", kRegBinary, "", {0x01, 0x02, 0xFF, 0x10, 0x20}},
        {"HexString", kRegSz, "C:\\", {}},
        {"HexExpand", kRegExpandSz, "%A%", {}},
        {"Empty", kRegBinary, "", {}},
        {"Number", kRegDword, "", {0x2C, 0x01, 0x00, 0x00}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RegistryValue* value = key->FindValue(c.name);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->type, c.type);
        EXPECT_EQ(value->text, c.text);
        // An empty `data` in a case means "not checked", except for binary values, where it means
        // that no bytes are expected, as for "Empty".
        if (!c.data.empty() || c.type == kRegBinary) {
            EXPECT_EQ(value->data, c.data);
        }
    }
}

// The simulator's key comes twice, first with A=1, then with B=2 and A=3. Both blocks have to end
// up in one key of two values, where the later A wins.
TEST(WineRegistry, GathersRepeatedKeysAndKeepsKeysApart) {
    const WineRegistry registry =
        Read(SystemRegWithKey(kSimulatorKey, "\"A\"=\"1\"\n") + "[" + std::string(kSimulatorKey) +
             "] 1703845300\n" + "\"B\"=\"2\"\n\"A\"=\"3\"\n");
    const RegistryKey* key =
        registry.FindKey("SOFTWARE\\Microsoft\\Microsoft Games\\Flight Simulator\\8.0");
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->values.size(), 2u);
    EXPECT_EQ(key->FindValue("a")->text, "3");
    EXPECT_EQ(key->FindValue("B")->text, "2");
    // A parent that is only part of a longer key's path, with no header of its own, is not a key.
    EXPECT_EQ(registry.FindKey("Software\\Microsoft\\Microsoft Games"), nullptr);
    EXPECT_EQ(registry.FindKey("Hardware\\Description\\System")->FindValue("Identifier")->text,
              "AT compatible");
}

// Each broken line stands between two good ones. A count of exactly two shows that it was not
// stored and that it did not swallow the line after it.
TEST(WineRegistry, SkipsBrokenLinesAndReadsOn) {
    const std::string broken[] = {
        "\"Open\"=\"never closed\n",
        "\"Open name=\"x\"\n",
        "\"NoEquals\" \"x\"\n",
        "\"BadHex\"=hex:0g,01\n",
        "\"OddHex\"=hex:1\n",
        "\"BadDword\"=dword:\n",
        "\"LongDword\"=dword:123456789\n",
        "\"BadType\"=hex(zz):01\n",
        "\"Unknown\"=str(3):\"x\"\n",
        "\"Dangling\"=\"\\",
        "stray text\n",
        "=\"no name\"\n",
    };
    for (const std::string& line : broken) {
        SCOPED_TRACE(line);
        // The added line feed closes the "Dangling" entry, which has none of its own; after the
        // others it makes a blank line.
        const WineRegistry registry = Read("WINE REGISTRY Version 2\n[K] 1\n\"Before\"=\"1\"\n" +
                                           line + "\n\"After\"=\"2\"\n");
        const RegistryKey* key = registry.FindKey("K");
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(key->values.size(), 2u);
        EXPECT_NE(key->FindValue("After"), nullptr);
    }

    // A broken key header must not hand its values to the key before it.
    const WineRegistry registry =
        Read("WINE REGISTRY Version 2\n[K] 1\n\"A\"=\"1\"\n[Broken\\\\Key 2\n\"B\"=\"2\"\n");
    // B must not turn up under K, the last key whose header could be read.
    EXPECT_EQ(registry.FindKey("K")->FindValue("B"), nullptr);

    // Continuation lines of a broken hex value are not read as lines of their own.
    EXPECT_EQ(ValueOf("\"X\"=hex:zz,\\\n  \"Y\"=\"inside\"\n", "Y"), std::nullopt);
    // A continuation at the end of the file ends the value.
    EXPECT_EQ(ValueOf("\"X\"=hex:01,\\", "X"), std::nullopt);
}

TEST(WineRegistry, RefusesAFileWithoutTheHeader) {
    WineRegistry registry;
    std::istringstream noHeader("[K] 1\n\"A\"=\"1\"\n");
    EXPECT_FALSE(ReadWineRegistry(noHeader, registry));
    // Checked right after the refusal: the key and value that follow in the text must not have
    // been taken in.
    EXPECT_TRUE(registry.keys.empty());
    std::istringstream empty("");
    EXPECT_FALSE(ReadWineRegistry(empty, registry));
}

// Nothing is expected of the result, since the damage may hit the header as well as a value; the
// test passes when every round returns.
TEST(WineRegistry, SurvivesDamagedFiles) {
    const std::string original = SystemRegWithKey(
        kSimulatorKey, "\"EXE Path\"=\"C:\\\\FS\\x00e9\"\n\"Blob\"=hex:01,02,\\\n  03\n");
    // A fixed seed, with plain remainders instead of distributions, whose results differ between
    // standard libraries, gives the same damaged texts on every run.
    std::mt19937 random(20240229);
    // Characters that carry the syntax, and two bytes above ASCII, so that the changes often give
    // text that is nearly valid.
    const std::string alphabet = "\\\"[]@=:,()x0123456789abcdefstrhexdword\n\r ;#\xC3\xE9";
    for (int round = 0; round < 500; ++round) {
        std::string damaged = original;
        const int changes = 1 + static_cast<int>(random() % 8);
        for (int k = 0; k < changes; ++k) {
            // The remainder needs a text that is not empty: at most 8 changes of at most 4 erased
            // bytes take 32, far less than the original has.
            const size_t at = random() % damaged.size();
            switch (random() % 3) {
                case 0:
                    damaged[at] = alphabet[random() % alphabet.size()];
                    break;
                case 1:
                    damaged.erase(at, 1 + random() % 4);
                    break;
                default:
                    damaged.insert(at, 1, alphabet[random() % alphabet.size()]);
                    break;
            }
        }
        // Cuts the text anywhere from nothing to its full length, so it can also end inside a
        // string, an escape or a continued hex value.
        damaged.resize(random() % (damaged.size() + 1));
        WineRegistry registry;
        std::istringstream in(damaged);
        ReadWineRegistry(in, registry);
    }
}

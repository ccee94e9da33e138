/*
 * Checks how the simulator's folder is looked up in the system.reg of a Wine prefix. Each test
 * builds a throwaway prefix and writes registry text into it. The FindSimulatorRoot tests pass
 * that prefix directly and check the failure number; the GetSimulatorRoot tests reach it through
 * WINEPREFIX or HOME and check the message, which carries the same number in brackets.
 */
#include <sys/stat.h>

#include "simulator/simulator_root.h"

#include <gtest/gtest.h>

#include "tests/support/test_support.h"
#include "tests/support/wine_prefix.h"

using namespace testing_support;

namespace {

// Backslashes are doubled in the string itself, not only in the C++ literal, because registry
// files write key paths that way.
constexpr std::string_view kWowKey =
    "Software\\\\Wow6432Node\\\\Microsoft\\\\Microsoft Games\\\\Flight Simulator\\\\8.0";

// One registry and its expected outcome. `values` is raw registry text placed under `keyPath`.
// Failure 1 means the key is there but its value is missing, too long or not a plain string; 2
// means no such key was found; 0 goes with a root.
struct RootCase {
    const char* name;
    std::string keyPath;
    std::string values;
    std::optional<std::string> root;  // nullopt: failure
    int failure;
};

}  // namespace

TEST(FindSimulatorRoot, ReadsThePlainStringOfTheSimulatorKey) {
    // 3 bytes of "C:\" and 256 letters make 259, the longest path accepted; one more letter makes
    // 260, which is refused.
    const std::string root259 = "C:\\" + std::string(256, 'A');
    const std::string root260 = root259 + "B";
    const std::string plainKey(kSimulatorKey);
    // Expected roots are single-byte text, not UTF-8: \x00e9 comes back as byte E9 and \x20ac as
    // byte 80, as in Windows-1252. The hex(1) row holds two bytes per character, low byte first,
    // so 43,00 is "C".
    const RootCase cases[] = {
        {"plain", plainKey, "@=\"FS\"\n" + ExePathLine("C:\\FS2002") + "\"Version\"=dword:8\n",
         "C:\\FS2002", 0},
        {"trailing backslash kept", plainKey, ExePathLine("C:\\FS2002\\"), "C:\\FS2002\\", 0},
        {"escapes decoded", plainKey,
         "\"EXE Path\"=\"D:\\\\Spiele\\\\\\\"Flug\\\" \\x00e9t\\x00e9 \\x20ac\"\n",
         "D:\\Spiele\\\"Flug\" \xE9t\xE9 \x80", 0},
        {"key and value in other letter case",
         "SOFTWARE\\\\microsoft\\\\MICROSOFT GAMES\\\\flight simulator\\\\8.0",
         "\"exe path\"=\"C:\\\\FS2002\"\n", "C:\\FS2002", 0},
        {"64-bit prefix", std::string(kWowKey), ExePathLine("C:\\FS2002"), "C:\\FS2002", 0},
        {"259 bytes fit", plainKey, ExePathLine(root259), root259, 0},
        {"260 bytes do not fit", plainKey, ExePathLine(root260), std::nullopt, 1},
        {"expandable string", plainKey, "\"EXE Path\"=str(2):\"C:\\\\FS2002\"\n", std::nullopt, 1},
        // Wine writes a plain string without its terminating zero in hex; the type still counts.
        {"plain string in hex", plainKey, "\"EXE Path\"=hex(1):43,00,3a,00,5c,00,46,00,53,00\n",
         "C:\\FS", 0},
        {"binary", plainKey, "\"EXE Path\"=hex:43,3a,5c,00\n", std::nullopt, 1},
        {"dword", plainKey, "\"EXE Path\"=dword:00000001\n", std::nullopt, 1},
        {"value missing", plainKey, "\"Install Path\"=\"C:\\\\FS2002\"\n", std::nullopt, 1},
        {"other key", "Software\\\\Microsoft\\\\Microsoft Games\\\\Flight Simulator\\\\9.0",
         ExePathLine("C:\\FS2004"), std::nullopt, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each row, so no row can find the registry of the one before.
        TempDir temp;
        const auto prefix = MakeWinePrefix(temp / "prefix");
        WriteFile(prefix / "system.reg", SystemRegWithKey(c.keyPath, c.values));
        int failure = 0;
        EXPECT_EQ(FindSimulatorRoot(prefix, failure), c.root);
        EXPECT_EQ(failure, c.failure);
    }
}

TEST(FindSimulatorRoot, PrefersTheNativeKeyOverWow6432Node) {
    TempDir temp;
    const auto prefix = MakeWinePrefix(temp / "prefix");
    // The Wow6432Node section comes first in the file, so a lookup that simply took the first
    // match would return C:\Wow and fail here.
    WriteFile(prefix / "system.reg", SystemRegWithKey(kWowKey, ExePathLine("C:\\Wow")) + "\n[" +
                                         std::string(kSimulatorKey) + "] 1703845200\n" +
                                         ExePathLine("C:\\Native"));
    int failure = 0;
    EXPECT_EQ(FindSimulatorRoot(prefix, failure), "C:\\Native");
}

TEST(FindSimulatorRoot, MissingPrefixFileOrHeaderIsFailureTwo) {
    TempDir temp;
    int failure = 0;
    EXPECT_EQ(FindSimulatorRoot(temp / "no-prefix", failure), std::nullopt);
    EXPECT_EQ(failure, 2);

    const auto prefix = MakeWinePrefix(temp / "prefix");
    // Reset before each further lookup; otherwise the 2 left by the previous one would satisfy the
    // check even if this call set nothing.
    failure = 0;
    EXPECT_EQ(FindSimulatorRoot(prefix, failure), std::nullopt);
    EXPECT_EQ(failure, 2);

    // Without its header Wine does not take the file for a registry either.
    std::string noHeader = SystemRegWithKey(kSimulatorKey, ExePathLine("C:\\FS2002"));
    // Cuts the first line with its line feed; the key and its value stay, so only the missing
    // header can cause the failure.
    noHeader.erase(0, noHeader.find('\n') + 1);
    WriteFile(prefix / "system.reg", noHeader);
    failure = 0;
    EXPECT_EQ(FindSimulatorRoot(prefix, failure), std::nullopt);
    EXPECT_EQ(failure, 2);

    // A named pipe in its place is no registry, not a wait for a writer.
    std::filesystem::remove(prefix / "system.reg");
    // mkfifo fails if the name exists, hence the removal above. Opening a pipe for reading
    // normally blocks until a writer comes, so a lookup that did so would hang the test.
    ASSERT_EQ(mkfifo((prefix / "system.reg").c_str(), 0600), 0);
    failure = 0;
    EXPECT_EQ(FindSimulatorRoot(prefix, failure), std::nullopt);
    EXPECT_EQ(failure, 2);
}

namespace {

// The root GetSimulatorRoot finds, or its message prefixed "failed: ".
std::string LookUp() {
    std::string root;
    std::string message;
    // The condition is evaluated before either branch, so `root` and `message` are read only after
    // the call has filled them.
    return GetSimulatorRoot(root, message) ? root : "failed: " + message;
}

}  // namespace

TEST(GetSimulatorRoot, ReadsTheRegistryOfWinePrefixAnewAtEveryCall) {
    TempDir temp;
    const auto prefix = MakeWinePrefix(temp / "prefix");
    ScopedEnv env("WINEPREFIX", prefix.string());
    WriteFile(prefix / "system.reg", SystemRegWithKey(kSimulatorKey, ExePathLine("C:\\FS2002")));
    EXPECT_EQ(LookUp(), "C:\\FS2002");
    // Same prefix, new content: an answer remembered from the first call would still be C:\FS2002.
    WriteFile(prefix / "system.reg", SystemRegWithKey(kSimulatorKey, ExePathLine("E:\\Games\\FS")));
    EXPECT_EQ(LookUp(), "E:\\Games\\FS");
}

TEST(GetSimulatorRoot, FallsBackToDotWineInHome) {
    TempDir temp;
    const auto prefix = MakeWinePrefix(temp / ".wine");
    WriteFile(prefix / "system.reg", SystemRegWithKey(kSimulatorKey, ExePathLine("C:\\FS2002")));
    // WINEPREFIX has to be absent here, or a value from the tester's own environment could be used
    // instead of HOME.
    ScopedEnv unset("WINEPREFIX", std::nullopt);
    ScopedEnv home("HOME", temp.path().string());
    EXPECT_EQ(WinePrefix(), prefix);
    EXPECT_EQ(LookUp(), "C:\\FS2002");
}

// Each failure hands its message back, and the process goes on: the
// stages show it and refuse. The front ends add the prefix looked in and
// how to name another, after the text the tools keep to.
TEST(GetSimulatorRoot, HandsBackTheMessageOfEachFailure) {
    TempDir temp;
    const auto prefix = MakeWinePrefix(temp / "prefix");
    ScopedEnv env("WINEPREFIX", prefix.string());
    // No system.reg has been written yet, so this is failure 2; the expandable string written next
    // turns it into failure 1.
    EXPECT_EQ(LookUp(), "failed: Cannot find FS2002 root folder (2)");

    WriteFile(prefix / "system.reg",
              SystemRegWithKey(kSimulatorKey, "\"EXE Path\"=str(2):\"C:\\\\FS2002\"\n"));
    EXPECT_EQ(LookUp(), "failed: Cannot find FS2002 root folder (1)");

    const std::string nowhere = (temp / "nowhere").string();
    // Nested over `env`: guards are destroyed in reverse order, so this one goes first.
    ScopedEnv missing("WINEPREFIX", nowhere);
    EXPECT_EQ(LookUp(), "failed: Cannot find FS2002 root folder (2)");

    // The advice outlasts the call and changes the text of later failures, so it is cleared at the
    // end. EXPECT_EQ does not leave the test when it fails, so the clearing is still reached.
    SetRootLookupAdvice("Name another with --prefix DIR.");
    EXPECT_EQ(LookUp(),
              "failed: Cannot find FS2002 root folder (2)\n\nLooked for in the Wine prefix " +
                  nowhere + ". Name another with --prefix DIR.");
    SetRootLookupAdvice("");
}

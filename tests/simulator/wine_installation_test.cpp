/*
 * Checks what can be learned about a Wine installation and a prefix from files alone, without
 * starting Wine. The tests cover the processor a Windows program is made for, the architecture a
 * prefix was created with, which wine program would be used and whether it can run 32-bit
 * programs, and which drive letter reaches a host folder. Programs, loaders and prefixes are small
 * made-up files in temporary folders. Most checks are tables whose cases each arrange their own
 * files or text.
 */
#include "simulator/wine_installation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>

#include "tests/support/executables.h"
#include "tests/support/test_support.h"
#include "tests/support/wine_prefix.h"

namespace fs = std::filesystem;
using namespace testing_support;

namespace {

// Reads from memory through the stream overload, so that damaged headers need no files.
WindowsProgramKind KindOf(const std::string& bytes) {
    std::istringstream in(bytes);
    return ReadWindowsProgramKind(in);
}

// Feeds registry text to the stream overload, as above.
PrefixArch ArchOf(const std::string& text) {
    std::istringstream in(text);
    return ReadPrefixArch(in);
}

}  // namespace

TEST(ReadWindowsProgramKind, TellsTheWidthOfAProgramFromItsPeHeader) {
    const std::string x86 = WindowsProgramBytes(kPeX86);
    // The PE signature of these programs starts at 0x80. Changing its P to N leaves a valid DOS
    // header that points to something else.
    std::string dosProgram = x86;
    dosProgram[0x80] = 'N';  // a New Executable (16-bit) or none at all
    // The header's offset is stored low byte first at 0x3C, so 0x7f at 0x3D turns 0x80 into
    // 0x7f80.
    std::string pastTheEnd = x86;
    pastTheEnd[0x3D] = '\x7f';  // e_lfanew 0x7f80, beyond the file
    // A program needs more than a PE header: the DLL is marked as such, and the flags 0x0100 lack
    // the bit 0x0002 of an executable image. The last case ends 16 bytes into the header, so the
    // signature is there but the rest is not.
    const struct {
        const char* what;
        std::string bytes;
        WindowsProgramKind kind;
    } cases[] = {
        {"32-bit", x86, WindowsProgramKind::X86},
        {"64-bit", WindowsProgramBytes(kPeX64), WindowsProgramKind::X64},
        {"ARM64", WindowsProgramBytes(kPeArm64), WindowsProgramKind::OtherProcessor},
        {"a DLL", WindowsProgramBytes(kPeX86, kPeDll), WindowsProgramKind::NotAProgram},
        {"an object file, not an image", WindowsProgramBytes(kPeX64, 0x0100),
         WindowsProgramKind::NotAProgram},
        {"a text file", "scdis=C:\\AI Tools\\scdis.exe\r\n", WindowsProgramKind::NotAProgram},
        {"an empty file", "", WindowsProgramKind::NotAProgram},
        {"the two letters alone", "MZ", WindowsProgramKind::NotAProgram},
        {"a DOS header without a PE one", dosProgram, WindowsProgramKind::NotAProgram},
        {"a PE header beyond the end", pastTheEnd, WindowsProgramKind::NotAProgram},
        {"a PE header cut short", x86.substr(0, 0x90), WindowsProgramKind::NotAProgram},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KindOf(c.bytes), c.kind) << c.what;
    }
}

TEST(ReadWindowsProgramKind, AFileThatCannotBeOpenedIsUnreadable) {
    TempDir temp;
    EXPECT_EQ(ReadWindowsProgramKind(temp / "missing.exe"), WindowsProgramKind::Unreadable);
    // Linux lets a folder be opened for reading and fails only when it is read, so a successful
    // open is not enough to call it readable.
    fs::create_directory(temp / "folder.exe");
    EXPECT_EQ(ReadWindowsProgramKind(temp / "folder.exe"), WindowsProgramKind::Unreadable);
    WriteFile(temp / "tool.exe", WindowsProgramBytes(kPeX64));
    EXPECT_EQ(ReadWindowsProgramKind(temp / "tool.exe"), WindowsProgramKind::X64);
}

TEST(ReadPrefixArch, ReadsTheArchLineAboveTheFirstKey) {
    const std::string head = "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n";
    const std::string key = "[Software\\\\Wine] 1703845112\n#time=1da3a5b2c4d5e71\n";
    // The line counts only above the first key, whether lines end with a carriage return or not. A
    // value other than win32 and win64 gives Unknown.
    const struct {
        std::string text;
        PrefixArch arch;
    } cases[] = {
        {head + "#arch=win32\n\n" + key, PrefixArch::Win32},
        {head + "#arch=win64\n\n" + key, PrefixArch::Win64},
        {"WINE REGISTRY Version 2\r\n\r\n#arch=win64\r\n", PrefixArch::Win64},
        {head + key, PrefixArch::Unknown},
        // Below a key the line would be the key's own option, not the prefix's.
        {head + key + "#arch=win32\n", PrefixArch::Unknown},
        {head + "#arch=arm64\n", PrefixArch::Unknown},
        {"", PrefixArch::Unknown},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ArchOf(c.text), c.arch) << c.text;
    }
    TempDir temp;
    // A folder without a registry is no error, just Unknown.
    EXPECT_EQ(ReadPrefixArch(temp.path()), PrefixArch::Unknown);
    SimulatorPrefix sim;
    EXPECT_EQ(ReadPrefixArch(sim.prefix()), PrefixArch::Win32);
    // The same prefix is read again after the change, so the answer has to come from the file each
    // time.
    SetPrefixArch(sim.prefix(), "win64");
    EXPECT_EQ(ReadPrefixArch(sim.prefix()), PrefixArch::Win64);
}

TEST(FindWineProgram, TakesWhatWineNamesElseWineFromPath) {
    WineLayout layout(true);
    TempDir other;
    // Has the right name but no permission to run, so a search of PATH must pass over it and go
    // on.
    WriteFile(other / "wine", "not executable");
    // A WINE that is set decides alone. When it names nothing that can run, the result is empty
    // even though the PATH of that case holds a working wine.
    const struct {
        const char* what;
        std::optional<std::string> wine;
        std::optional<std::string> path;
        fs::path found;
    } cases[] = {
        {"PATH, passing a wine that cannot run", std::nullopt,
         other.path().string() + ":" + layout.bin().string(), layout.wine()},
        {"WINE by its path", layout.loaders().string() + "/wine64", "/nowhere",
         layout.loaders() / "wine64"},
        {"WINE by a name looked up on PATH", "wine64", layout.loaders().string(),
         layout.loaders() / "wine64"},
        {"WINE naming nothing", "/nowhere/wine", layout.bin().string(), fs::path()},
        {"WINE naming a file that cannot run", (other / "wine").string(), layout.bin().string(),
         fs::path()},
        {"no wine on PATH", std::nullopt, other.path().string(), fs::path()},
    };
    for (const auto& c : cases) {
        ScopedEnv wine("WINE", c.wine);
        ScopedEnv path("PATH", c.path);
        const WineProgram found = FindWineProgram();
        EXPECT_EQ(found.path, c.found) << c.what;
        // Name and origin are filled in even when no program was found. For /nowhere/wine the path
        // is empty, but the name still says what was looked for.
        EXPECT_EQ(found.name, c.wine.value_or("wine")) << c.what;
        EXPECT_EQ(found.fromWine, c.wine.has_value()) << c.what;
    }
}

TEST(FindWine32Support, FollowsDebiansScriptToTheLoaderItWouldStart) {
    const struct {
        const char* what;
        // A function, because the layout whose paths it returns is built anew for each case. Some
        // also add files of their own to it.
        std::function<fs::path(const WineLayout&)> program;
        bool with32BitLoader;
        // No means that the 32-bit loader is known to be lacking, Unknown that the files do not
        // settle the question.
        Wine32Support support;
    } cases[] = {
        {"the script with wine32 installed", &WineLayout::wine, true, Wine32Support::Yes},
        {"the script without wine32", &WineLayout::wine, false, Wine32Support::No},
        {"the 32-bit loader itself", [](const WineLayout& l) { return l.loaders() / "wine"; }, true,
         Wine32Support::Yes},
        {"wine64 beside the 32-bit loader",
         [](const WineLayout& l) { return l.loaders() / "wine64"; }, true, Wine32Support::Yes},
        {"wine64 alone", [](const WineLayout& l) { return l.loaders() / "wine64"; }, false,
         Wine32Support::No},
        {"a link to the script, as /usr/bin/wine is one",
         [](const WineLayout& l) {
             // The link lies in another place than a loader would, so the answer must come from
             // the script it leads to.
             fs::create_symlink(l.wine(), l.bin() / "wine-link");
             return l.bin() / "wine-link";
         },
         false, Wine32Support::No},
        // The script tests -x, so a loader that may not run is none.
        {"a 32-bit loader that may not run",
         [](const WineLayout& l) {
             // Replaces all permissions with read for the owner, so the loader exists but cannot
             // be executed.
             fs::permissions(l.loaders() / "wine", fs::perms::owner_read);
             return l.wine();
         },
         true, Wine32Support::No},
        // A WoW64 build's one loader runs 32-bit programs itself.
        {"a 64-bit loader named wine",
         [](const WineLayout& l) {
             // Being named wine does not make it the 32-bit loader; its ELF header says 64-bit,
             // and support stays open.
             WriteExecutable(l.bin() / "wow64" / "wine", ElfBytes(64));
             return l.bin() / "wow64" / "wine";
         },
         false, Wine32Support::Unknown},
        {"a script that names no loader",
         [](const WineLayout& l) {
             // The loader's path depends on a variable of the shell, so the text of the script
             // does not tell which file would run.
             WriteExecutable(l.bin() / "mywine",
                             "#!/bin/sh\nexec \"$HOME/wine/bin/wine\" \"$@\"\n");
             return l.bin() / "mywine";
         },
         false, Wine32Support::Unknown},
        {"nothing there", [](const WineLayout& l) { return l.bin() / "missing"; }, true,
         Wine32Support::Unknown},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh layout, since some of them change permissions or add files.
        WineLayout layout(c.with32BitLoader);
        EXPECT_EQ(FindWine32Support(c.program(layout)), c.support) << c.what;
    }
}

TEST(FindWineReach, AFolderIsReachedByTheDeepestDriveAboveItsRealPath) {
    TempDir temp;
    // Shared by the cases below, while each case gets a prefix of its own.
    const fs::path work = temp / "home" / "me" / "work";
    fs::create_directories(work);
    const struct {
        const char* what;
        std::function<fs::path(const fs::path& prefix)> arrange;  // gives the folder to reach
        WineReach reach;
        // The letter expected, or 0 when no drive reaches the folder.
        char drive;
    } cases[] = {
        {"only c:", [&](const fs::path&) { return work; }, WineReach::NoDrive, 0},
        {"z: -> /, as wineboot makes it",
         [&](const fs::path& prefix) {
             LinkDrive(prefix, 'z', "/");
             return work;
         },
         WineReach::Reached, 'z'},
        {"a drive for the folder itself, and z:",
         [&](const fs::path& prefix) {
             // Both drives lie above the folder, and w: wins because it is deeper. The folder sub
             // is never created, so a folder that does not exist yet can be reached too.
             LinkDrive(prefix, 'z', "/");
             LinkDrive(prefix, 'w', work);
             return work / "sub";
         },
         WineReach::Reached, 'w'},
        {"a drive for a folder beside it",
         [&](const fs::path& prefix) {
             // The two names begin with the same letters, but neither folder contains the other.
             fs::create_directories(temp / "home" / "me" / "workshop");
             LinkDrive(prefix, 'd', temp / "home" / "me" / "workshop");
             return work;
         },
         WineReach::NoDrive, 0},
        {"a drive through a link, the folder by its real path",
         [&](const fs::path& prefix) {
             // The drive's target leads through a link. It has to be resolved before it is
             // compared with the real path of the folder.
             fs::create_directory_symlink(temp / "home", temp / "link-home");
             LinkDrive(prefix, 'h', temp / "link-home" / "me");
             return work;
         },
         WineReach::Reached, 'h'},
        {"the folder through a link, its real path below a drive",
         [&](const fs::path& prefix) {
             // The other way round: the folder is given as a link outside the drive, and its real
             // path lies below it.
             LinkDrive(prefix, 'h', temp / "home");
             fs::create_directory_symlink(work, temp / "work-link");
             return temp / "work-link";
         },
         WineReach::Reached, 'h'},
        {"Wine reads no upper-case drive link",
         [&](const fs::path& prefix) {
             // Made by hand with a capital letter, although its target / would reach everything.
             fs::create_directory_symlink("/", prefix / "dosdevices" / "Z:");
             return work;
         },
         WineReach::NoDrive, 0},
        {"a drive whose folder is gone",
         [&](const fs::path& prefix) {
             // The link is there but its target was never created, so the drive counts as none.
             LinkDrive(prefix, 'y', temp / "gone");
             return work;
         },
         WineReach::NoDrive, 0},
        {"no dosdevices yet",
         [&](const fs::path& prefix) {
             // A prefix without the folder of drive links is told apart from one whose drives do
             // not reach far enough.
             fs::remove_all(prefix / "dosdevices");
             return work;
         },
         WineReach::NoDrivesYet, 0},
    };
    for (const auto& c : cases) {
        SimulatorPrefix sim;
        const fs::path folder = c.arrange(sim.prefix());
        // Neither 0 nor a drive letter, so the 0 expected in the failing cases must have been
        // written by the call.
        char drive = '?';
        EXPECT_EQ(FindWineReach(sim.prefix(), folder, drive), c.reach) << c.what;
        EXPECT_EQ(drive, c.drive) << c.what;
        // The temporary folder outlives the case, and a link left behind would get in the way of
        // later ones. Removing a link leaves its target alone, and a name that is not there is no
        // error.
        for (const char* link : {"link-home", "work-link"}) {
            fs::remove(temp / link);
        }
    }
}

// Wine starts a program in C:\windows when the path from the drive's folder
// down holds a name no Windows path can hold; above the drive's folder any
// name does.
TEST(FindWineReach, NamesThatWindowsPathsCannotHoldBelowTheDriveAreRefused) {
    // Refused are wildcards, quotes, angle brackets, the bar, backslashes, control characters and
    // a dot or blank at the end. A colon, bytes above 0x7F, a leading dot and a blank inside are
    // accepted.
    const struct {
        std::string name;
        bool windowsName;
    } cases[] = {
        {"w?q", false},    {"w*s", false},       {"w\"q", false}, {"w<a>", false},
        {"w|p", false},    {"w\\b", false},      {"w\tt", false}, {"w\x01x", false},
        {"w.", false},     {"trailing ", false}, {"w:c", true},   {"w\xc3\xa9", true},
        {".hidden", true}, {"a b.c", true},
    };
    for (const auto& c : cases) {
        TempDir temp;
        // The name under test is a folder in the middle of the path, so checking only the last
        // part would miss it.
        const fs::path work = temp / c.name / "work";
        fs::create_directories(work);
        SimulatorPrefix sim;
        // With z: at the root the odd name lies below the drive and becomes part of the Windows
        // path.
        LinkDrive(sim.prefix(), 'z', "/");
        char drive = 0;
        EXPECT_EQ(FindWineReach(sim.prefix(), work, drive),
                  c.windowsName ? WineReach::Reached : WineReach::BadName)
            << c.name;
        // Now w: points to the oddly named folder itself. The path down from it is just "work", so
        // the same folder is reached, by the deeper drive.
        LinkDrive(sim.prefix(), 'w', temp.path() / c.name);
        EXPECT_EQ(FindWineReach(sim.prefix(), work, drive), WineReach::Reached) << c.name;
        EXPECT_EQ(drive, 'w');
    }
}

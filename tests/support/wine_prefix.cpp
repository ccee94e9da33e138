/*
 * Builds on disk as much of a Wine prefix as the simulator lookup needs. SimulatorPrefix ties the
 * helpers together: MakeWinePrefix lays out the drives, the Windows root is turned into a host
 * path below drive_c, and SystemRegWithKey with ExePathLine gives the registry text that names the
 * same root. LinkDrive and SetPrefixArch change a prefix afterwards, and SetPrefixArch needs its
 * system.reg to be there already.
 */
#include "tests/support/wine_prefix.h"

#include <stdexcept>

namespace fs = std::filesystem;

namespace testing_support {

fs::path MakeWinePrefix(const fs::path& prefix) {
    fs::create_directories(prefix / "drive_c" / "windows");
    fs::create_directories(prefix / "dosdevices");
    // The target is relative to dosdevices, so the link survives a move of the prefix. An existing
    // link makes this throw, so a prefix can be laid out only once.
    fs::create_directory_symlink("../drive_c", prefix / "dosdevices" / "c:");
    return prefix;
}

void LinkDrive(const fs::path& prefix, char letter, const fs::path& target) {
    fs::create_directories(prefix / "dosdevices");
    fs::create_directory_symlink(target, prefix / "dosdevices" / (std::string(1, letter) + ":"));
}

void SetPrefixArch(const fs::path& prefix, std::string_view arch) {
    std::string text = ReadFile(prefix / "system.reg");
    const size_t line = text.find("#arch=");
    if (line == std::string::npos) {
        throw std::invalid_argument("system.reg has no #arch= line");
    }
    // Replaces up to, but not including, the line feed. If none follows, the count exceeds what is
    // left and replace stops at the end of the text.
    text.replace(line, text.find('\n', line) - line, "#arch=" + std::string(arch));
    WriteFile(prefix / "system.reg", text);
}

std::string EscapeRegistryText(std::string_view text) {
    std::string out;
    for (char c : text) {
        // C:\FS2002 becomes C:\\FS2002; other bytes pass unchanged.
        if (c == '\\' || c == '"') {
            out.push_back('\\');
        }
        out.push_back(c);
    }
    return out;
}

std::string ExePathLine(std::string_view windowsRoot) {
    return "\"EXE Path\"=\"" + EscapeRegistryText(windowsRoot) + "\"\n";
}

std::string SystemRegWithKey(std::string_view keyPath, std::string_view values) {
    std::string text =
        "WINE REGISTRY Version 2\n"
        ";; All keys relative to \\\\Machine\n"
        "\n"
        "#arch=win32\n"
        "\n"
        "[Hardware\\\\Description\\\\System] 1703845100\n"
        "#time=1da3a5b2c4d5e6f\n"
        "\"Identifier\"=\"AT compatible\"\n"
        "\n"
        "[Software\\\\Microsoft\\\\DirectPlay\\\\Service Providers\\\\TCP/IP] 1703845101\n"
        "#time=1da3a5b2c4d5e70\n"
        "\"DescriptionA\"=\"Internet TCP/IP Connection For DirectPlay\"\n"
        "\"Guid\"=\"{36E95EE0-8577-11cf-960C-0080C7534E82}\"\n"
        "\n";
    // keyPath and values go in as given, so both must be escaped already. With keys before and
    // after this one, a lookup has to match the section by name.
    text += "[";
    text += keyPath;
    text += "] 1703845112\n#time=1da3a5b2c4d5e71\n";
    text += values;
    text +=
        "\n"
        "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion] 1703845000\n"
        "#time=1da3a5b2c4d5e72\n"
        "\"CommonFilesDir\"=\"C:\\\\Program Files\\\\Common Files\"\n"
        "\"ProgramFilesDir\"=\"C:\\\\Program Files\"\n"
        "\"ProgramFilesPath\"=str(2):\"%ProgramFiles%\"\n";
    return text;
}

SimulatorPrefix::SimulatorPrefix(std::string_view windowsRoot) {
    if (windowsRoot.size() < 2 || (windowsRoot[0] != 'C' && windowsRoot[0] != 'c') ||
        windowsRoot[1] != ':') {
        throw std::invalid_argument("a simulator prefix has its root on drive C:");
    }
    MakeWinePrefix(prefix());
    root_ = prefix() / "drive_c";
    // For C:\Program Files\FS 2002 the rest starts with a backslash at 0, which adds nothing, and
    // then "Program Files" and "FS 2002" are appended in turn. Doubled or trailing backslashes add
    // no part, and a bare C: leaves root_ at drive_c.
    std::string_view rest = windowsRoot.substr(2);
    while (!rest.empty()) {
        const size_t slash = rest.find('\\');
        if (slash != 0) {
            root_ /= std::string(rest.substr(0, slash));
        }
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    }
    WriteFile(prefix() / "system.reg", SystemRegWithKey(kSimulatorKey, ExePathLine(windowsRoot)));
    // These paths hang off root_, so it must be complete by now; creating them also creates the
    // root itself.
    fs::create_directories(aircraftFolder());
    fs::create_directories(afdFolder());
    fs::create_directories(trafficFolder());
    fs::create_directories(work());
}

}  // namespace testing_support

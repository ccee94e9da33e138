#include "simulator/wine_installation.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "simulator/ascii_text.h"
#include "simulator/file_io.h"
#include "simulator/line_reader.h"
#include "simulator/simulator_root.h"

namespace fs = std::filesystem;

namespace {

uint16_t Read16(const unsigned char* bytes) {
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

uint32_t Read32(const unsigned char* bytes) {
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// Reads exactly `size` bytes at the stream's position.
bool ReadBytes(std::istream& in, unsigned char* bytes, std::streamsize size) {
    in.read(reinterpret_cast<char*>(bytes), size);
    return in.gcount() == size;
}

constexpr uint16_t kMachineX86 = 0x014C;
constexpr uint16_t kMachineX64 = 0x8664;
constexpr uint16_t kExecutableImage = 0x0002;
constexpr uint16_t kDll = 0x2000;

// The loaders Wine is made of are ELF executables of their width.
enum class ElfKind { NotElf, X86, X64, Other };

ElfKind ReadElfKind(const fs::path& file) {
    std::ifstream in;
    if (!OpenRegularFile(file, in)) {
        return ElfKind::NotElf;
    }
    std::array<unsigned char, 20> header{};
    if (!ReadBytes(in, header.data(), header.size()) || header[0] != 0x7F || header[1] != 'E' ||
        header[2] != 'L' || header[3] != 'F') {
        return ElfKind::NotElf;
    }
    // e_ident[EI_CLASS] 1 or 2 for 32 or 64 bits, e_machine little-endian
    // (e_ident[EI_DATA] 1) at 18: 3 for i386, 62 for x86-64.
    if (header[5] != 1) {
        return ElfKind::Other;
    }
    const uint16_t machine = Read16(&header[18]);
    if (header[4] == 1 && machine == 3) {
        return ElfKind::X86;
    }
    if (header[4] == 2 && machine == 62) {
        return ElfKind::X64;
    }
    return ElfKind::Other;
}

bool IsExecutableFile(const fs::path& file) {
    std::error_code error;
    return fs::is_regular_file(file, error) && access(file.string().c_str(), X_OK) == 0;
}

// A 64-bit loader `<name>64` starts 32-bit programs with `<name>` from its
// own folder; `named` is the loader as it was started (which Debian's script
// also hands on in WINELOADER), `real` its real location.
Wine32Support PartnerOf64BitLoader(const fs::path& named, const fs::path& real) {
    const std::string name = named.filename().string();
    if (name.size() < 3 || !name.ends_with("64")) {
        return Wine32Support::Unknown;
    }
    const std::string partner = name.substr(0, name.size() - 2);
    bool present = false;
    for (const fs::path& folder : {real.parent_path(), named.parent_path()}) {
        // One that may not run is as good as none.
        const fs::path candidate = folder / partner;
        if (IsExecutableFile(candidate)) {
            present = true;
            if (ReadElfKind(candidate) == ElfKind::X86) {
                return Wine32Support::Yes;
            }
        }
    }
    // A partner that runs but is not a 32-bit loader may be a WoW64 build's
    // other name for itself.
    return present ? Wine32Support::Unknown : Wine32Support::No;
}

Wine32Support JudgeLoader(const fs::path& named) {
    std::error_code error;
    const fs::path real = fs::canonical(named, error);
    if (error || !IsExecutableFile(real)) {
        return Wine32Support::Unknown;
    }
    switch (ReadElfKind(real)) {
        case ElfKind::X86:
            return Wine32Support::Yes;
        case ElfKind::X64:
            return PartnerOf64BitLoader(named, real);
        default:
            return Wine32Support::Unknown;
    }
}

// The absolute paths a shell script names whose last part is `wine` or
// `wine64`: the loaders a wrapper such as Debian's may start. A path is a
// word of its own, or all of a quoted text.
std::vector<fs::path> LoadersNamedIn(std::string_view script) {
    const auto isDelimiter = [](char c) {
        return IsAsciiWhitespace(c) ||
               std::string_view("\"'`;|&(){}<>=:$").find(c) != std::string_view::npos;
    };
    std::vector<fs::path> loaders;
    size_t start = 0;
    while (start < script.size()) {
        while (start < script.size() && isDelimiter(script[start]) && script[start] != '"' &&
               script[start] != '\'') {
            ++start;
        }
        if (start == script.size()) {
            break;
        }
        size_t end = start;
        std::string_view token;
        if (script[start] == '"' || script[start] == '\'') {
            end = std::min(script.find(script[start], start + 1), script.size());
            token = script.substr(start + 1, end - start - 1);
            end = std::min(end + 1, script.size());
        } else {
            while (end < script.size() && !isDelimiter(script[end])) {
                ++end;
            }
            token = script.substr(start, end - start);
        }
        if (token.starts_with('/')) {
            const fs::path path{std::string(token)};
            if (path.filename() == "wine" || path.filename() == "wine64") {
                loaders.push_back(path);
            }
        }
        start = end;
    }
    return loaders;
}

// Windows drops a trailing blank or dot of a name, and refuses these
// characters anywhere in one; Wine then cannot name the folder at all.
bool IsWindowsName(std::string_view name) {
    if (name.empty()) {
        return true;
    }
    if (name.back() == ' ' || name.back() == '.') {
        return name == "." || name == "..";
    }
    for (char c : name) {
        if (static_cast<unsigned char>(c) < 0x20 ||
            std::string_view("\"*?<>|\\").find(c) != std::string_view::npos) {
            return false;
        }
    }
    return true;
}

fs::path RealPath(const fs::path& path) {
    std::error_code error;
    fs::path real = fs::canonical(path, error);
    if (error) {
        real = fs::absolute(path, error).lexically_normal();
    }
    return real;
}

// The components of `path` below `root`, or nullopt when it does not lie
// there.
std::optional<std::vector<std::string>> Below(const fs::path& root, const fs::path& path) {
    auto it = path.begin();
    for (const fs::path& part : root) {
        // "/target/" has an empty last component.
        if (part.empty()) {
            continue;
        }
        if (it == path.end() || *it != part) {
            return std::nullopt;
        }
        ++it;
    }
    std::vector<std::string> rest;
    for (; it != path.end(); ++it) {
        if (!it->empty()) {
            rest.push_back(it->string());
        }
    }
    return rest;
}

}  // namespace

WindowsProgramKind ReadWindowsProgramKind(std::istream& in) {
    std::array<unsigned char, 0x40> dos{};
    if (!ReadBytes(in, dos.data(), dos.size())) {
        return in.bad() ? WindowsProgramKind::Unreadable : WindowsProgramKind::NotAProgram;
    }
    if (dos[0] != 'M' || dos[1] != 'Z') {
        return WindowsProgramKind::NotAProgram;
    }
    in.seekg(Read32(&dos[0x3C]));
    std::array<unsigned char, 24> pe{};
    if (!in || !ReadBytes(in, pe.data(), pe.size())) {
        return in.bad() ? WindowsProgramKind::Unreadable : WindowsProgramKind::NotAProgram;
    }
    if (pe[0] != 'P' || pe[1] != 'E' || pe[2] != 0 || pe[3] != 0) {
        return WindowsProgramKind::NotAProgram;
    }
    const uint16_t characteristics = Read16(&pe[22]);
    if ((characteristics & kExecutableImage) == 0 || (characteristics & kDll) != 0) {
        return WindowsProgramKind::NotAProgram;
    }
    switch (Read16(&pe[4])) {
        case kMachineX86:
            return WindowsProgramKind::X86;
        case kMachineX64:
            return WindowsProgramKind::X64;
        default:
            return WindowsProgramKind::OtherProcessor;
    }
}

WindowsProgramKind ReadWindowsProgramKind(const fs::path& file) {
    std::ifstream in;
    if (!OpenRegularFile(file, in)) {
        return WindowsProgramKind::Unreadable;
    }
    return ReadWindowsProgramKind(in);
}

PrefixArch ReadPrefixArch(std::istream& systemReg) {
    // Wine writes the line among the first few, before the first key.
    std::string line;
    LineReader lines(systemReg);
    for (int count = 0; count < 100 && lines.Next(line); ++count) {
        const std::string_view text = TrimAsciiWhitespace(line);
        if (text.starts_with('[')) {
            break;
        }
        if (text.starts_with("#arch=")) {
            const std::string_view arch = text.substr(6);
            if (EqualsIgnoringAsciiCase(arch, "win32")) {
                return PrefixArch::Win32;
            }
            if (EqualsIgnoringAsciiCase(arch, "win64")) {
                return PrefixArch::Win64;
            }
            return PrefixArch::Unknown;
        }
    }
    return PrefixArch::Unknown;
}

PrefixArch ReadPrefixArch(const fs::path& prefix) {
    std::ifstream in;
    if (!OpenRegularFile(prefix / "system.reg", in)) {
        return PrefixArch::Unknown;
    }
    return ReadPrefixArch(in);
}

WineProgram FindWineProgram() {
    WineProgram wine;
    const char* named = std::getenv("WINE");
    wine.fromWine = named && *named;
    wine.name = wine.fromWine ? named : "wine";
    if (wine.name.find('/') != std::string::npos) {
        if (IsExecutableFile(wine.name)) {
            std::error_code error;
            wine.path = fs::absolute(wine.name, error);
        }
        return wine;
    }
    // As execvp looks: an empty entry is the working folder.
    const char* path = std::getenv("PATH");
    std::string_view folders = path ? path : "/bin:/usr/bin";
    while (true) {
        const size_t colon = folders.find(':');
        const std::string folder(folders.substr(0, colon));
        const fs::path candidate = fs::path(folder.empty() ? "." : folder) / wine.name;
        if (IsExecutableFile(candidate)) {
            std::error_code error;
            wine.path = fs::absolute(candidate, error);
            return wine;
        }
        if (colon == std::string_view::npos) {
            return wine;
        }
        folders.remove_prefix(colon + 1);
    }
}

Wine32Support FindWine32Support(const fs::path& wineProgram) {
    std::error_code error;
    const fs::path real = fs::canonical(wineProgram, error);
    if (error) {
        return Wine32Support::Unknown;
    }
    if (ReadElfKind(real) != ElfKind::NotElf) {
        return JudgeLoader(wineProgram);
    }
    std::ifstream in;
    std::array<char, 65536> text{};
    if (!OpenRegularFile(real, in)) {
        return Wine32Support::Unknown;
    }
    in.read(text.data(), text.size());
    const std::string_view script(text.data(), static_cast<size_t>(in.gcount()));
    if (!script.starts_with("#!")) {
        return Wine32Support::Unknown;
    }
    Wine32Support support = Wine32Support::Unknown;
    for (const fs::path& loader : LoadersNamedIn(script)) {
        const Wine32Support judged = JudgeLoader(loader);
        if (judged == Wine32Support::Yes) {
            return judged;
        }
        if (judged == Wine32Support::No) {
            support = judged;
        }
    }
    return support;
}

WineReach FindWineReach(const fs::path& prefix, const fs::path& hostPath, char& drive) {
    drive = 0;
    const fs::path devices = prefix / "dosdevices";
    std::error_code error;
    if (!fs::is_directory(devices, error)) {
        return WineReach::NoDrivesYet;
    }
    const fs::path real = RealPath(hostPath);
    // Wine names a path by the drive whose root is the deepest folder on the
    // way to it (the first letter of those with the same root), and Wine
    // reads only lower-case drive links.
    std::optional<std::vector<std::string>> best;
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        const fs::path link = devices / (std::string(1, letter) + ":");
        if (!fs::is_directory(link, error)) {
            continue;
        }
        std::optional<std::vector<std::string>> rest = Below(RealPath(link), real);
        if (rest && (!best || rest->size() < best->size())) {
            best = std::move(rest);
            drive = letter;
        }
    }
    if (!best) {
        return WineReach::NoDrive;
    }
    for (const std::string& name : *best) {
        if (!IsWindowsName(name)) {
            return WineReach::BadName;
        }
    }
    return WineReach::Reached;
}

char FreeDriveLetter(const fs::path& prefix) {
    std::error_code error;
    for (char letter = 'z'; letter >= 'd'; --letter) {
        const fs::path link = prefix / "dosdevices" / (std::string(1, letter) + ":");
        if (!fs::exists(fs::symlink_status(link, error))) {
            return letter;
        }
    }
    return 0;
}

bool IsWineLoaderFailure(int exitCode) {
    return !WineLoaderFailureReason(exitCode).empty();
}

std::string WineLoaderFailureReason(int exitCode) {
    switch (exitCode) {
        case 0x35:
            return "the program, or a DLL it needs, is missing or cannot be loaded";
        case 0x42:
            return "a DLL the program needs failed to initialize";
        default:
            return std::string();
    }
}

#pragma once

// The Windows build's texts at the system's calls. The program's own texts
// are bytes, and a path's narrow form is UTF-8 (what std::filesystem gives
// on Windows), so every wide text of the system is taken and given as UTF-8
// here, never in the ANSI code page, which holds only a few of the letters
// a folder's name may have.

#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

inline std::wstring WideText(std::string_view utf8) {
    if (utf8.empty()) {
        return std::wstring();
    }
    const int size = static_cast<int>(utf8.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
    return wide;
}

inline std::string Utf8Text(std::wstring_view wide) {
    if (wide.empty()) {
        return std::string();
    }
    const int size = static_cast<int>(wide.size());
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

// A path from its UTF-8 text, as path::string() gives it back.
inline std::filesystem::path PathFromUtf8(std::string_view utf8) {
    return std::filesystem::path(WideText(utf8));
}

// An environment variable as UTF-8; empty when unset.
inline std::wstring WideEnvironment(const wchar_t* name) {
    const DWORD needed = GetEnvironmentVariableW(name, nullptr, 0);
    if (needed == 0) {
        return std::wstring();
    }
    std::wstring value(needed, L'\0');
    const DWORD length = GetEnvironmentVariableW(name, value.data(), needed);
    value.resize(length < needed ? length : 0);
    return value;
}

// A system error code as the messages give it: "0x" and upper-case hex.
inline std::string ErrorCodeText(DWORD code) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%lX", static_cast<unsigned long>(code));
    return text;
}

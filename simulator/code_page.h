#pragma once

#include <cstddef>
#include <string_view>

// The system code page of the simulator's platform, Windows-1252, and UTF-8:
// the two encodings names reach the program in. Shared by the registry reader
// and by the core, which orders and shows names by them.

// The UTF-16 code unit of one Windows-1252 byte. Bytes the code page leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the control of the same
// value, as the system's conversion does.
char16_t Windows1252ToUtf16(unsigned char byte);

// The Windows-1252 byte of a UTF-16 code unit; false when the code page has
// no such character.
bool Utf16ToWindows1252(char16_t unit, unsigned char& byte);

// One UTF-8 sequence at `pos`: its code point, and `pos` moved past it. False
// (and `pos` unmoved) when the bytes there are not a valid, shortest-form
// sequence of a scalar value.
bool DecodeUtf8(std::string_view text, size_t& pos, char32_t& codePoint);

// Whether the bytes form valid UTF-8 (windows show such names as UTF-8 and
// anything else as Windows-1252).
bool IsValidUtf8(std::string_view bytes);

#pragma once

#include <string>

// Names reach the windows as the bytes that were read: valid UTF-8 shows as
// UTF-8, anything else as Windows-1252. Only for display; rows keep the bytes.
std::u16string ToDisplayUtf16(const std::string& bytes);

// The same as UTF-8 bytes: valid UTF-8 as it is, anything else read as
// Windows-1252. For files written for other programs.
std::string ToDisplayUtf8(const std::string& bytes);

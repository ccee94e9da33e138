#pragma once

#include <string>

// Names reach the windows as the bytes that were read: valid UTF-8 shows as
// UTF-8, anything else as Windows-1252. Only for display; rows keep the bytes.
std::u16string ToDisplayUtf16(const std::string& bytes);

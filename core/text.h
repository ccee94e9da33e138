#pragma once

#include <cstdint>
#include <fstream>
#include <istream>
#include <string>
#include <string_view>

#include "simulator/ascii_text.h"
#include "simulator/code_page.h"
#include "simulator/line_reader.h"

// Byte-string helpers shared by the readers. Every text is kept as the bytes
// that were read; nothing here converts code pages. Case and trimming are in
// simulator/ascii_text.h, reading line by line in simulator/line_reader.h.

// The leading decimal integer of a text, read as the C library's atoi does:
// leading blanks and a sign allowed, stops at the first non-digit, no digits
// give 0. Values past the 32-bit range saturate instead of overflowing.
int32_t LeadingInteger(std::string_view text);

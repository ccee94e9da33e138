#pragma once

#include <string>
#include <string_view>

// ASCII-only case and blank handling, shared by every program. Names are
// kept as the bytes that were read: only A-Z and a-z change case, so a
// Windows-1252 or UTF-8 name keeps its other bytes untouched.

std::string ToUpperAscii(std::string_view text);
// The same into `upper`, whose storage is reused: for a reader that
// upper-cases every line of thousands of files.
void AssignUpperAscii(std::string_view text, std::string& upper);
std::string ToLowerAscii(std::string_view text);
// Equal without regard to the case of A-Z, as Windows compares file names
// and keywords.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);
// Byte order of the texts with A-Z lowered, as the registry orders its names:
// "_" (between the two ranges of letters) sorts before "A" and "a" alike.
bool LessIgnoringAsciiCase(std::string_view a, std::string_view b);

// The two sets of blanks the program's files use. Lines are already split at
// LF, so a blank of a line is what may stand around a value in it.
//   space and tab: what separates the words of a command line;
//   whitespace: space, tab, CR, LF, vertical tab and form feed, what the C
//   library's isspace calls blank.
bool IsSpaceOrTab(char c);
bool IsAsciiWhitespace(char c);
// Whitespace without the line feed: what Wine skips between the parts of a
// line of its registry files.
bool IsAsciiWhitespaceExceptLineFeed(char c);

// The text without spaces and tabs at both ends.
std::string_view TrimSpacesAndTabs(std::string_view text);
// The text without ASCII whitespace at both ends.
std::string_view TrimAsciiWhitespace(std::string_view text);

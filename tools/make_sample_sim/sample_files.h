#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// Lines joined with CR LF, the line end of every text file the simulator's
// tools share; the last line is ended too.
std::string CrLfLines(const std::vector<std::string>& lines);

// The text with every line end (LF or CR LF) made CR LF; a last line without
// a line end gets one.
std::string ToCrLf(std::string_view text);

// Writes the bytes in one go, creating the folders on the way; throws
// std::runtime_error naming the file when that fails.
void WriteFileBytes(const std::filesystem::path& path, std::string_view bytes);

// The whole file; throws std::runtime_error naming the file when it cannot be read.
std::string ReadFileBytes(const std::filesystem::path& path);

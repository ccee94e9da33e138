#pragma once

#include <string>

// Numbers under which the outside tools travel inside the executable.
inline constexpr int kToolSceneryDisassembler = 138;
inline constexpr int kToolTrafficCompiler = 139;
inline constexpr int kToolTrafficDecompiler = 140;

// Writes carried tool `number` to a new temporary executable and returns its
// full path, or an empty text after a message when anything failed.
std::string ExtractTool(int number);

// Removes an extracted executable together with the name reservation made for
// it. An empty path is allowed and does nothing.
void DeleteExtractedTool(const std::string& executablePath);

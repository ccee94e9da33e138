#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The two options both front ends take, which say where the run works and
// where the simulator is.
struct FolderOptions {
    std::optional<std::filesystem::path> work;    // --work DIR
    std::optional<std::filesystem::path> prefix;  // --prefix DIR
};

// Takes arguments[i] when it is --work or --prefix, with its value after
// "=" or as the next argument (`i` then moves past it). False when it is
// neither; false with `error` set when it is one without a value.
bool TakeFolderOption(const std::vector<std::string>& arguments, size_t& i, FolderOptions& options,
                      std::string& error);

// Settles where a front end works, before anything else runs. The Wine
// prefix: the one named, else the one WINEPREFIX names, else the remembered
// one; it becomes WINEPREFIX for this process and the tools it starts. The
// working folder: the one named, else the current folder when it holds
// air_class.cfg, else the remembered one, else the default folder, made and
// given the default rule files. The program stays in the folder it was
// started in: the front ends hand the working folder to the stages. What is
// named explicitly, on the command line or by the folder the user started
// in, always wins over what was remembered. Relative paths, a relative
// WINEPREFIX too, are taken from the folder the program was started in.
// Returns the working folder from the root, or nullopt with a message when
// it cannot be worked in (it is no folder, or one that cannot be searched)
// or made.
std::optional<std::filesystem::path> SettleStartFolders(const FolderOptions& named,
                                                        const FolderOptions& remembered,
                                                        std::string& error);

#pragma once

// Whether a copy of the traffic file is worth putting back: a restore must
// not install an empty, cut or foreign file (a copy damaged on the disk, or
// something else put under the copy's name) in place of working traffic.

#include <filesystem>
#include <string>

#include "core/tool_config.h"
#include "simulator/working_folder.h"

// The bytes of the copy at `copy`, only when it is a regular file under its
// own name (a symbolic link is refused wherever it points) that holds
// something; false with a reason ("it is empty") otherwise.
bool ReadTrafficCopy(const std::filesystem::path& copy, std::string& bytes, std::string& reason);

// Whether the traffic decompiler that the traffic import in `folder` would
// run, as `tools` (its tools.cfg) names it, reads `bytes` as a traffic file.
// The carried decompiler finds its input through the prefix's registry, so
// it runs in a scratch folder of this run's private temporary folder, with a
// prefix of its own there whose simulator holds the copy; the simulator's
// files are not touched. An original decompiler that
// tools.cfg names runs through Wine in the user's prefix, which cannot be
// pointed at a copy: it is not run, and the copy passes. False with a reason
// when the decompiler fails on it or cannot be run.
bool TrafficDecompilerReads(const std::string& bytes, const ToolConfig& tools,
                            const WorkingFolder& folder, std::string& reason);

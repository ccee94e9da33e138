#pragma once

// Between the part of the carried tools both builds share
// (carried_tools_common.cpp) and each build's own way of writing them out
// (carried_tools.cpp, carried_tools_windows.cpp).

#include <cstddef>
#include <filesystem>
#include <string>

// One carried tool's bytes, as assembled into the program.
struct CarriedTool {
    int number;
    const unsigned char* begin;
    const unsigned char* end;
};

// The tool carried under `number`; null when none is.
const CarriedTool* FindCarriedTool(int number);

// The size of the largest carried tool: the room an extraction may need.
size_t LargestToolSize();

// A name that is tried this often and always found taken means something is
// flooding the folder; give up rather than loop.
inline constexpr int kNameAttempts = 1000;

// Removes the file at `path`, never what a link there points to. Each build's
// own.
void RemoveCreatedFile(const std::filesystem::path& path);

// Removes a file this extraction created unless it is handed to the caller.
class CreatedFile {
  public:
    CreatedFile() = default;
    CreatedFile(const CreatedFile&) = delete;
    CreatedFile& operator=(const CreatedFile&) = delete;
    ~CreatedFile() { Remove(); }

    void Set(const std::filesystem::path& path) { path_ = path; }
    void Keep() { path_.clear(); }
    void Remove() {
        if (!path_.empty()) {
            RemoveCreatedFile(path_);
            path_.clear();
        }
    }

  private:
    std::filesystem::path path_;
};

// Tells the user that `step` failed with the system's `error` while tool
// `number` was written out, and then `detail` when there is one.
void ShowExtractionFailure(const char* step, int number, unsigned long error,
                           const std::string& detail);

// That the temporary folder `folder` has only `freeBytes` left, too little
// for a tool, and that the user may make room or `setElsewhere` (how to name
// another folder on this system).
std::string FullTemporaryFolderText(const std::string& folder, unsigned long long freeBytes,
                                    const std::string& setElsewhere);

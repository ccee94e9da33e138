// The carried tools' bytes and what both builds say about writing them out.
// Only the carried tools' own files refer to this one, so a program that
// links the platform layer without carrying the tools never pulls it in.

#include <algorithm>

#include "simulator/carried_tools.h"
#include "simulator/carried_tools_internal.h"
#include "simulator/message_presenter.h"
#include "simulator/platform_texts.h"

// The tool executables, assembled into the program by tools/carried/CMakeLists.txt.
extern "C" {
extern const unsigned char velmora_tool_138_begin[];
extern const unsigned char velmora_tool_138_end[];
extern const unsigned char velmora_tool_139_begin[];
extern const unsigned char velmora_tool_139_end[];
extern const unsigned char velmora_tool_140_begin[];
extern const unsigned char velmora_tool_140_end[];
}

namespace {

const CarriedTool kCarriedTools[] = {
    {kToolSceneryDisassembler, velmora_tool_138_begin, velmora_tool_138_end},
    {kToolTrafficCompiler, velmora_tool_139_begin, velmora_tool_139_end},
    {kToolTrafficDecompiler, velmora_tool_140_begin, velmora_tool_140_end},
};

}  // namespace

const CarriedTool* FindCarriedTool(int number) {
    for (const CarriedTool& tool : kCarriedTools) {
        if (tool.number == number) {
            return &tool;
        }
    }
    return nullptr;
}

size_t LargestToolSize() {
    size_t largest = 0;
    for (const CarriedTool& tool : kCarriedTools) {
        largest = std::max(largest, static_cast<size_t>(tool.end - tool.begin));
    }
    return largest;
}

void ShowExtractionFailure(const char* step, int number, unsigned long error,
                           const std::string& detail) {
    const std::string text = ExtractionFailureText(step, number, error);
    ShowMessageWithoutOwner(detail.empty() ? text : text + ". " + detail, kProductName,
                            MessageIcon::Error);
}

std::string FullTemporaryFolderText(const std::string& folder, unsigned long long freeBytes,
                                    const std::string& setElsewhere) {
    return "The temporary folder " + folder + " is full (" + std::to_string(freeBytes / 1024) +
           " KB free, a tool needs " + std::to_string(LargestToolSize() / 1024 + 1) +
           " KB). Make room there, or set " + setElsewhere;
}

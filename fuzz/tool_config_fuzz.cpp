// tools.cfg: every line that is neither blank nor a comment either names a
// tool (the first line of its key) or is told as a problem, and a tool's
// file is its line's value, trimmed and without one pair of quotes.

#include <sstream>

#include "core/tool_config.h"
#include "fuzz/fuzz_support.h"
#include "simulator/ascii_text.h"

namespace {

ToolConfig Read(const std::string& text) {
    ToolConfig config;
    std::istringstream in(text);
    ReadToolConfig(in, config);
    return config;
}

bool SameConfigs(const ToolConfig& a, const ToolConfig& b) {
    if (a.problems != b.problems || a.tools.size() != b.tools.size()) {
        return false;
    }
    for (auto i = a.tools.begin(), j = b.tools.begin(); i != a.tools.end(); ++i, ++j) {
        if (i->first != j->first || i->second.lineNumber != j->second.lineNumber ||
            i->second.text != j->second.text || i->second.file != j->second.file) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(fuzz_support::AsText(data, size));

    std::vector<std::string> lines;
    size_t meaningful = 0;
    for (const std::string& line : fuzz_support::ModelLines(text)) {
        const std::string_view trimmed = TrimAsciiWhitespace(line);
        meaningful += !trimmed.empty() && trimmed.front() != ';';
        lines.emplace_back(trimmed);
    }

    const ToolConfig config = Read(text);
    FUZZ_CHECK(config.tools.size() + config.problems.size() == meaningful);
    for (const auto& [number, tool] : config.tools) {
        FUZZ_CHECK(tool.lineNumber >= 1 && static_cast<size_t>(tool.lineNumber) <= lines.size());
        FUZZ_CHECK(tool.text == lines[static_cast<size_t>(tool.lineNumber) - 1]);
        // The value after the first "=", trimmed, one pair of quotes taken off.
        const std::string_view line = tool.text;
        std::string_view value = TrimSpacesAndTabs(line.substr(line.find('=') + 1));
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            value = TrimSpacesAndTabs(value.substr(1, value.size() - 2));
        }
        FUZZ_CHECK(tool.file == value);
    }
    FUZZ_CHECK(SameConfigs(Read(fuzz_support::WithCrLf(text)), config));
    return 0;
}

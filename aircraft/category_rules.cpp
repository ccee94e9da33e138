#include "aircraft/category_rules.h"

#include <filesystem>
#include <fstream>
#include <string_view>

#include "aircraft/aircraft_texts.h"
#include "core/text.h"
#include "simulator/ascii_text.h"
#include "simulator/file_io.h"

namespace {

// The texts between the first and second double quote, the third and fourth,
// and so on; a last quote without a partner is ignored.
void AddQuotedTexts(std::string_view text, std::set<std::string>& patterns) {
    size_t pos = 0;
    while (true) {
        const size_t open = text.find('"', pos);
        if (open == std::string_view::npos) {
            return;
        }
        const size_t close = text.find('"', open + 1);
        if (close == std::string_view::npos) {
            return;
        }
        patterns.emplace(text.substr(open + 1, close - open - 1));
        pos = close + 1;
    }
}

}  // namespace

void ReadCategoryRules(std::istream& in, CategoryTable& categories) {
    AircraftCategory* current = nullptr;
    std::string raw;
    LineReader lines(in);
    while (lines.Next(raw)) {
        const std::string_view line = TrimAsciiWhitespace(raw);
        if (line.empty() || line.front() == ';') {
            continue;
        }
        if (const size_t bracket = line.find(']'); bracket != std::string_view::npos) {
            // The first character is dropped whatever it is, so "XHeavy]" names "Heavy".
            const std::string name(bracket > 1 ? line.substr(1, bracket - 1) : std::string_view());
            auto [it, added] = categories.try_emplace(name);
            if (added) {
                it->second.name = name;
            }
            current = &it->second;
            continue;
        }
        if (current == nullptr) {
            continue;
        }
        if (line.front() == '<') {
            const size_t close = line.find('>', 1);
            if (close == std::string_view::npos) {
                continue;
            }
            AddQuotedTexts(line.substr(1, close - 1), current->trafficPatterns);
            continue;
        }
        current->typePatterns.emplace(line);
    }
}

StageOutcome LoadCategoryRules(const WorkingFolder& folder, CategoryTable& categories) {
    std::ifstream in;
    if (!OpenRegularFile(folder.File("air_class.cfg"), in)) {
        // Named, because the program may have chosen the folder itself.
        return StageOutcome::Missing(std::string(kAirClassMissing) +
                                     "\n\nLooked for in the working folder " +
                                     folder.path().string() + ". Name another with --work DIR.");
    }
    ReadCategoryRules(in, categories);
    if (std::string error; !ReadToTheEnd(in, "air_class.cfg", error)) {
        categories.clear();
        error[0] = 'C';  // "cannot read ..."
        return StageOutcome::Failed(error + "." + kImportHasFailed);
    }
    return StageOutcome::Complete();
}

std::string ClassifyAircraft(const CategoryTable& categories, const std::string& atcType,
                             const std::string& atcModel) {
    const std::string key = ToUpperAscii(atcType + " " + atcModel);
    std::string result;
    for (const auto& [name, category] : categories) {
        bool matched = false;
        for (const std::string& pattern : category.typePatterns) {
            if (key.find(ToUpperAscii(pattern)) != std::string::npos) {
                matched = true;
                break;
            }
        }
        // A nameless category cannot be a result, so the next one gets its chance.
        if (matched && !name.empty()) {
            result = name;
            break;
        }
    }
    // The program takes a text of fewer than two characters for no text at all
    // (titles, lines of every file), so a category named "[X]" names nothing.
    if (result.size() < 2) {
        return "Unknown";
    }
    return result;
}

std::string FindTrafficCategory(const CategoryTable& categories, const std::string& title) {
    for (const auto& [name, category] : categories) {
        for (const std::string& pattern : category.trafficPatterns) {
            if (title.find(pattern) != std::string::npos) {
                return name;
            }
        }
    }
    return {};
}

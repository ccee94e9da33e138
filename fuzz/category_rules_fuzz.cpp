// air_class.cfg: any bytes give a table whose every category, pattern and
// classification is one the file could have meant.

#include <sstream>

#include "aircraft/category_rules.h"
#include "fuzz/fuzz_support.h"
#include "simulator/ascii_text.h"

namespace {

CategoryTable Read(const std::string& text) {
    CategoryTable categories;
    std::istringstream in(text);
    ReadCategoryRules(in, categories);
    return categories;
}

bool SameTables(const CategoryTable& a, const CategoryTable& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
        if (i->first != j->first || i->second.name != j->second.name ||
            i->second.trafficPatterns != j->second.trafficPatterns ||
            i->second.typePatterns != j->second.typePatterns) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(fuzz_support::AsText(data, size));
    const CategoryTable categories = Read(text);

    for (const auto& [name, category] : categories) {
        FUZZ_CHECK(category.name == name);
        FUZZ_CHECK(name.find(']') == std::string::npos);
        for (const std::string& pattern : category.trafficPatterns) {
            FUZZ_CHECK(pattern.find('"') == std::string::npos);
        }
        for (const std::string& pattern : category.typePatterns) {
            // A type line is a whole trimmed line that is neither a comment
            // nor a header.
            FUZZ_CHECK(!pattern.empty() && pattern.front() != ';');
            FUZZ_CHECK(pattern.find(']') == std::string::npos);
            FUZZ_CHECK(TrimAsciiWhitespace(pattern) == pattern);
            FUZZ_CHECK(text.find(pattern) != std::string::npos);
        }
    }

    // Both line ends read alike, and a second reading of the same rules
    // (a repeated header continues its category) adds nothing.
    FUZZ_CHECK(SameTables(Read(fuzz_support::WithCrLf(text)), categories));
    CategoryTable twice = categories;
    std::istringstream again(text);
    ReadCategoryRules(again, twice);
    FUZZ_CHECK(SameTables(twice, categories));

    // An aircraft named after a type pattern goes to "Unknown" or to a
    // category with a pattern that its name holds; a title is claimed only by
    // a category with a pattern inside it. Each lookup walks every pattern,
    // so a few lookups keep the target fast.
    size_t typeLookups = 0;
    size_t titleLookups = 0;
    for (const auto& [name, category] : categories) {
        for (const std::string& pattern : category.typePatterns) {
            if (++typeLookups > 8) {
                break;
            }
            const std::string result = ClassifyAircraft(categories, pattern, "");
            if (result == "Unknown") {
                continue;
            }
            const auto found = categories.find(result);
            FUZZ_CHECK(found != categories.end());
            bool holds = false;
            for (const std::string& other : found->second.typePatterns) {
                holds = holds ||
                        ToUpperAscii(pattern + " ").find(ToUpperAscii(other)) != std::string::npos;
            }
            FUZZ_CHECK(holds);
        }
        for (const std::string& pattern : category.trafficPatterns) {
            if (++titleLookups > 8) {
                break;
            }
            const std::string title = "[" + pattern + "]";
            const auto found = categories.find(FindTrafficCategory(categories, title));
            FUZZ_CHECK(found != categories.end());
            bool inside = false;
            for (const std::string& other : found->second.trafficPatterns) {
                inside = inside || title.find(other) != std::string::npos;
            }
            FUZZ_CHECK(inside);
        }
    }
    return 0;
}

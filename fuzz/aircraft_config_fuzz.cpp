// aircraft.cfg: any text gives a model whose every value is a trimmed piece
// of a line of it, and the model written out again as an aircraft.cfg reads
// back to the same model.

#include <sstream>

#include "aircraft/aircraft_import.h"
#include "fuzz/fuzz_support.h"
#include "simulator/ascii_text.h"

namespace {

const std::string kFolder = "C:\\FS2002\\Aircraft\\b737_400";

AircraftModel Read(const std::string& text) {
    std::istringstream in(text);
    AircraftModel model;
    std::string error;
    ReadAircraftConfig(in, kFolder, model, error);
    return model;
}

bool SameModels(const AircraftModel& a, const AircraftModel& b) {
    if (a.atcType != b.atcType || a.atcModel != b.atcModel || a.category != b.category ||
        a.variations.size() != b.variations.size()) {
        return false;
    }
    for (auto i = a.variations.begin(), j = b.variations.begin(); i != a.variations.end();
         ++i, ++j) {
        const AircraftEntry& x = i->second;
        const AircraftEntry& y = j->second;
        if (i->first != j->first || x.title != y.title || x.atcAirline != y.atcAirline ||
            x.atcId != y.atcId || x.uiManufacturer != y.uiManufacturer || x.uiType != y.uiType ||
            x.uiVariation != y.uiVariation || x.location != y.location ||
            x.useForAi != y.useForAi) {
            return false;
        }
    }
    return true;
}

// A value as the reader leaves it: trimmed, without a comment, and found in
// the text.
void CheckValue(const std::string& value, const std::string& text) {
    FUZZ_CHECK(TrimAsciiWhitespace(value) == value);
    FUZZ_CHECK(value.find("//") == std::string::npos);
    FUZZ_CHECK(value.find('\n') == std::string::npos);
    FUZZ_CHECK(text.find(value) != std::string::npos);
}

// Every key of every section written out, so nothing is inherited.
std::string Write(const AircraftModel& model) {
    std::string text =
        "[General]\natc_type=" + model.atcType + "\natc_model=" + model.atcModel + "\n";
    size_t n = 0;
    for (const auto& [title, entry] : model.variations) {
        text += "\n[fltsim." + std::to_string(n++) + "]\ntitle=" + entry.title +
                "\natc_airline=" + entry.atcAirline + "\natc_id=" + entry.atcId +
                "\nui_manufacturer=" + entry.uiManufacturer + "\nui_type=" + entry.uiType +
                "\nui_variation=" + entry.uiVariation + "\n";
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(fuzz_support::AsText(data, size));
    const AircraftModel model = Read(text);

    FUZZ_CHECK(model.category.empty());
    CheckValue(model.atcType, text);
    CheckValue(model.atcModel, text);
    for (const auto& [title, entry] : model.variations) {
        FUZZ_CHECK(entry.title == title && title.size() >= 2);
        FUZZ_CHECK(entry.location == kFolder + "\\aircraft.cfg");
        FUZZ_CHECK(entry.useForAi);
        for (const std::string* value :
             {&entry.title, &entry.atcAirline, &entry.atcId, &entry.uiManufacturer, &entry.uiType,
              &entry.uiVariation}) {
            CheckValue(*value, text);
        }
    }

    FUZZ_CHECK(SameModels(Read(fuzz_support::WithCrLf(text)), model));
    FUZZ_CHECK(SameModels(Read(Write(model)), model));
    return 0;
}

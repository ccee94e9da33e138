// The aircraft import on a sample installation made fresh by the real
// make-sample-sim, checked against the files on disk read by a plain parse
// of their own, and against what make-sample-sim reports it wrote.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "aircraft/aircraft_import.h"
#include "core/text.h"
#include "simulator/file_io.h"
#include "simulator/host_path.h"
#include "tests/aircraft/recording_aircraft_window.h"
#include "tests/support/programs.h"

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::RecordingAircraftWindow;
using testing_support::SampleInstallation;
using testing_support::UsingSample;

namespace {

constexpr const char* kRoot = "C:\\FS2002";

// Only the letters A to Z change; other bytes pass through, so the result does not depend on the
// locale.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    return text;
}

// One titled paint section of a sample aircraft.cfg.
struct Paint {
    std::string title, airline, id, manufacturer, type, variation;
};

// One aircraft folder of the sample as its file reads.
struct Folder {
    std::string name;
    // The name as spelled on disk, so that the test can see that the sample holds both spellings
    // of it.
    std::string fileName;
    std::string atcType, atcModel;
    std::vector<Paint> paints;  // the first section of each title
    // Repeats of a title count here but not in paints, so sections titled A, A and B give 3 here
    // and 2 paints.
    int titledSections = 0;
    int untitledSections = 0;
};

// Every folder of the sample with an aircraft.cfg, in byte order. The sample
// writes each key of a section on a line of its own and every key in every
// section, except atc_airline, which light aircraft leave out; so a plain
// parse of "key=value" lines per section reads it.
std::vector<Folder> ReadSampleFolders(const fs::path& aircraftFolder, int& foldersWithout) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(aircraftFolder)) {
        if (entry.is_directory()) {
            names.push_back(entry.path().filename().string());
        }
    }
    std::sort(names.begin(), names.end());
    std::vector<Folder> folders;
    foldersWithout = 0;
    for (const std::string& name : names) {
        const std::vector<fs::path> files = FindIgnoringCase(aircraftFolder / name, "aircraft.cfg");
        if (files.empty()) {
            ++foldersWithout;
            continue;
        }
        Folder folder;
        folder.name = name;
        folder.fileName = files.front().filename().string();
        std::istringstream in(ReadFile(files.front()));
        std::string section;
        std::map<std::string, std::string> values;
        std::set<std::string> titles;
        auto endSection = [&] {
            if (section == "[general]") {
                folder.atcType = values["atc_type"];
                folder.atcModel = values["atc_model"];
            } else if (section.rfind("[fltsim.", 0) == 0 && values["title"].size() < 2) {
                ++folder.untitledSections;
            } else if (section.rfind("[fltsim.", 0) == 0) {
                ++folder.titledSections;
                if (titles.insert(values["title"]).second) {
                    folder.paints.push_back({values["title"], values["atc_airline"],
                                             values["atc_id"], values["ui_manufacturer"],
                                             values["ui_type"], values["ui_variation"]});
                }
            }
            values.clear();
        };
        LineReader lines(in);
        for (std::string line; lines.Next(line);) {
            if (line.rfind("[", 0) == 0) {
                endSection();
                section = Lower(line);
            } else if (const size_t equals = line.find('='); equals != std::string::npos) {
                values[Lower(line.substr(0, equals))] =
                    TrimAsciiWhitespace(line.substr(equals + 1));
            }
        }
        endSection();
        std::sort(folder.paints.begin(), folder.paints.end(),
                  [](const Paint& a, const Paint& b) { return a.title < b.title; });
        folders.push_back(folder);
    }
    return folders;
}

std::string Describe(const std::string& name, const std::string& type, const std::string& model) {
    return name + ": '" + type + "' '" + model + "'";
}

// Both sides of the comparison go through this one format, so they differ only where a field
// differs, and a failure shows the whole entry.
std::string Describe(const Paint& p, const std::string& location) {
    return "  " + p.title + "|" + p.airline + "|" + p.id + "|" + p.manufacturer + "|" + p.type +
           "|" + p.variation + "|" + location;
}

// The catalogue as lines, one for each model and one for each entry.
std::vector<std::string> Describe(const std::vector<AircraftModel>& models,
                                  const std::vector<Folder>& folders) {
    std::vector<std::string> lines;
    for (size_t i = 0; i < models.size(); ++i) {
        const AircraftModel& m = models[i];
        // A model carries no folder name, so the name is taken from the folder at the same index.
        // A surplus model gets "?" instead of an access past the end, and then shows up as an
        // extra line in the failure.
        lines.push_back(
            Describe(i < folders.size() ? folders[i].name : "?", m.atcType, m.atcModel));
        for (const auto& [title, e] : m.variations) {
            lines.push_back(
                Describe({title, e.atcAirline, e.atcId, e.uiManufacturer, e.uiType, e.uiVariation},
                         e.location));
        }
    }
    return lines;
}

std::vector<std::string> Describe(const std::vector<Folder>& folders) {
    std::vector<std::string> lines;
    for (const Folder& f : folders) {
        lines.push_back(Describe(f.name, f.atcType, f.atcModel));
        for (const Paint& p : f.paints) {
            // The expected location always ends in lower-case "aircraft.cfg", even for a folder
            // whose file is AIRCRAFT.CFG on disk. For the folder AI_B744 it is
            // C:\FS2002\AIRCRAFT\AI_B744\aircraft.cfg.
            lines.push_back(
                Describe(p, std::string(kRoot) + "\\AIRCRAFT\\" + f.name + "\\aircraft.cfg"));
        }
    }
    return lines;
}

// make-sample-sim's line "Aircraft: 45 models, 281 variations (280 distinct
// titles), 111 airlines".
struct Reported {
    // No count can be -1, so a report whose line was not recognised fails the first comparison
    // instead of passing as zeros.
    int models = -1, variations = -1, distinctTitles = -1, airlines = -1;
};

Reported ParseReport(const std::string& report) {
    Reported reported;
    std::smatch match;
    if (std::regex_search(report, match,
                          std::regex(R"(Aircraft: (\d+) models, (\d+) variations \((\d+) )"
                                     R"(distinct titles\), (\d+) airlines)"))) {
        // match[0] would be the whole line; the four groups start at 1 and follow the order of the
        // members.
        reported = {std::stoi(match[1]), std::stoi(match[2]), std::stoi(match[3]),
                    std::stoi(match[4])};
    }
    return reported;
}

}  // namespace

TEST(ImportAircraft, CataloguesTheSampleAsItsFilesRead) {
    SampleInstallation sample;
    UsingSample using_(sample);
    int foldersWithout = 0;
    const std::vector<Folder> folders =
        ReadSampleFolders(ResolveHostPath(std::string(kRoot) + "\\AIRCRAFT"), foldersWithout);

    // The pitfalls of a real aircraft folder are there, and the report agrees
    // with the files.
    const Reported reported = ParseReport(sample.report());
    int titledSections = 0, untitledSections = 0;
    size_t distinctTitles = 0;
    std::set<std::string> fileNames, namedAirlines;
    for (const Folder& f : folders) {
        titledSections += f.titledSections;
        untitledSections += f.untitledSections;
        distinctTitles += f.paints.size();
        fileNames.insert(f.fileName);
        for (const Paint& p : f.paints) {
            if (!p.airline.empty()) {
                namedAirlines.insert(p.airline);
            }
        }
    }
    ASSERT_EQ(reported.models, static_cast<int>(folders.size())) << sample.report();
    ASSERT_EQ(reported.variations, titledSections);
    ASSERT_EQ(reported.distinctTitles, static_cast<int>(distinctTitles));
    ASSERT_EQ(reported.airlines, static_cast<int>(namedAirlines.size()));
    ASSERT_GT(reported.variations, reported.distinctTitles) << "no repeated title";
    ASSERT_GE(untitledSections, 1);
    ASSERT_GE(foldersWithout, 1);
    ASSERT_EQ(fileNames, (std::set<std::string>{"AIRCRAFT.CFG", "aircraft.cfg"}));

    std::set<std::string> airlines, types, variations;
    for (const Folder& f : folders) {
        types.insert(f.atcType + " " + f.atcModel);
        for (const Paint& p : f.paints) {
            airlines.insert(p.airline);
            variations.insert(p.variation);
        }
    }
    const std::string success = "Import succeeded. " + std::to_string(airlines.size()) +
                                " airlines, " + std::to_string(types.size()) + " models, " +
                                std::to_string(variations.size()) + " variations.";

    std::vector<AircraftModel> aircraftModels;
    CategoryTable categories;
    // A second import replaces the first rather than adding to it.
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE("import " + std::to_string(run));
        RecordingAircraftWindow window;
        EXPECT_TRUE(
            ImportAircraft(aircraftModels, categories, kRoot, sample.workingFolder(), window)
                .complete());
        const std::vector<AircraftModel>& models = aircraftModels;
        EXPECT_EQ(Describe(models, folders), Describe(folders));
        EXPECT_EQ(window.statusText, success);
        EXPECT_TRUE(window.messages.empty());
        // Every folder counted off, of all of them, up to all of them.
        ASSERT_FALSE(window.progress.empty());
        for (std::size_t i = 0; i < window.progress.size(); ++i) {
            EXPECT_EQ(window.progress[i].done, i);
            EXPECT_EQ(window.progress[i].total, window.progress.size() - 1);
        }

        // Every aircraft has a category of the rules, and the rules' every
        // category has an aircraft of the sample.
        ASSERT_FALSE(categories.empty());
        std::set<std::string> used;
        for (const AircraftModel& model : models) {
            EXPECT_TRUE(categories.count(model.category)) << model.category;
            used.insert(model.category);
        }
        EXPECT_EQ(used.size(), categories.size());
        EXPECT_EQ(window.events, (std::vector<std::string>{"status text: Import failed.",
                                                           "status text: " + success}));
    }
}

// An empty aircraft folder holds no aircraft; one that is not there is a
// simulator folder moved away, whose empty catalogue must not pass for one.
TEST(ImportAircraft, AnEmptyFolderSucceedsWithZerosAndAMissingOneFails) {
    for (const bool folderRemoved : {true, false}) {
        SCOPED_TRACE(folderRemoved ? "no aircraft folder" : "an empty aircraft folder");
        SampleInstallation sample({"--plans", "10"});
        UsingSample using_(sample);
        const fs::path folder = ResolveHostPath(std::string(kRoot) + "\\AIRCRAFT");
        fs::remove_all(folder);
        if (!folderRemoved) {
            fs::create_directory(folder);
        }
        std::vector<AircraftModel> aircraftModels;
        CategoryTable categories;
        aircraftModels.push_back(AircraftModel{"Left", "Over", "Heavy", {}});
        RecordingAircraftWindow window;
        const StageOutcome outcome =
            ImportAircraft(aircraftModels, categories, kRoot, sample.workingFolder(), window);
        EXPECT_TRUE(aircraftModels.empty());
        EXPECT_FALSE(categories.empty());
        EXPECT_EQ(outcome.complete(), !folderRemoved);
        if (folderRemoved) {
            EXPECT_EQ(window.events,
                      (std::vector<std::string>{
                          "status text: Import failed.",
                          "message: The aircraft folder C:\\FS2002\\AIRCRAFT is missing (" +
                              (folder.parent_path() / "AIRCRAFT").string() +
                              "): the simulator keeps its aircraft there. Put the folder back, or "
                              "correct the simulator's folder in the registry. Import has "
                              "failed."}));
        } else {
            EXPECT_EQ(window.events,
                      (std::vector<std::string>{
                          "status text: Import failed.",
                          "status text: Import succeeded. 0 airlines, 0 models, 0 variations."}));
        }
    }
}

TEST(ImportAircraft, AReadErrorEndsTheImportWithAnErrorBox) {
    SampleInstallation sample({"--plans", "10"});
    UsingSample using_(sample);
    const fs::path aircraft = ResolveHostPath(std::string(kRoot) + "\\AIRCRAFT");
    // Opens as a regular file, and its first read fails with EIO.
    fs::remove(aircraft / "AI_B744" / "aircraft.cfg");
    fs::create_symlink("/proc/self/mem", aircraft / "AI_B744" / "aircraft.cfg");
    size_t before = 0;
    for (const auto& entry : fs::directory_iterator(aircraft)) {
        const std::string name = entry.path().filename().string();
        before += entry.is_directory() && name < "AI_B744" &&
                  !FindIgnoringCase(entry.path(), "aircraft.cfg").empty();
    }
    ASSERT_GT(before, 0u);

    std::vector<AircraftModel> aircraftModels;
    CategoryTable categories;
    RecordingAircraftWindow window;
    EXPECT_FALSE(ImportAircraft(aircraftModels, categories, kRoot, sample.workingFolder(), window)
                     .complete());
    // What was read before stays; nothing after the broken file is read.
    EXPECT_EQ(aircraftModels.size(), before);
    EXPECT_EQ(window.statusText, "Import failed.");
    const std::string message =
        "Cannot read C:\\FS2002\\AIRCRAFT\\AI_B744\\aircraft.cfg: Input/output error. Import has "
        "failed.";
    EXPECT_EQ(window.events,
              (std::vector<std::string>{"status text: Import failed.", "message: " + message}));
    ASSERT_EQ(window.messages.size(), 1u);
    EXPECT_EQ(window.messages[0].caption, "Velmora");
    EXPECT_EQ(window.messages[0].icon, MessageIcon::Error);
}

// Without air_class.cfg or a simulator root nothing can be imported: the
// import refuses as any failed import does, hands back that a required file
// or folder is missing, and the process goes on.
TEST(ImportAircraft, WithoutAirClassCfgOrARootTheImportRefusesAndHandsItBack) {
    SampleInstallation sample({"--plans", "10"});
    UsingSample using_(sample);
    const struct {
        const char* name;
        void (*remove)(const SampleInstallation&);
        std::string message;
    } cases[] = {
        {"no air_class.cfg",
         [](const SampleInstallation& s) { fs::remove(s.work() / "air_class.cfg"); },
         "Cannot find air_class.cfg\n\nLooked for in the working folder " + sample.work().string() +
             ". Name another with --work DIR."},
        {"no registry", [](const SampleInstallation& s) { fs::remove(s.prefix() / "system.reg"); },
         "Cannot find FS2002 root folder (2)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A catalogue from an earlier import, which the refusal must not keep.
        std::vector<AircraftModel> aircraftModels(1);
        CategoryTable categories{{"Heavy", {}}};
        RecordingAircraftWindow window;
        c.remove(sample);
        const StageOutcome outcome =
            ImportAircraft(aircraftModels, categories, sample.workingFolder(), window);
        EXPECT_TRUE(outcome.missing());
        EXPECT_FALSE(outcome.complete());
        EXPECT_EQ(outcome.reason(), c.message);
        EXPECT_TRUE(aircraftModels.empty());
        EXPECT_TRUE(categories.empty());
        EXPECT_EQ(window.statusText, "Import failed.");
        ASSERT_EQ(window.messages.size(), 1u);
        EXPECT_EQ(window.messages[0].text, c.message);
        EXPECT_EQ(window.messages[0].icon, MessageIcon::Error);
    }
}

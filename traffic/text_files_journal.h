#pragma once

// Aircraft.txt and FlightPlans.txt go together: the plans name the aircraft
// of their own Aircraft.txt, so a new one beside old plans drops flights and
// gives the rest the wrong aircraft. Two renames cannot be one step of the
// file system, so each change of the pair in the working folder is first
// written down in a small record there (.velmora-text-files, see
// docs/formats.md), and a run that finds the record when it starts finishes
// or undoes the change before anything reads the files. A save keeps a link
// to each earlier file until both new ones are in place; an import records
// which files it set aside while the decompiler runs, and when it is done.

#include <string>
#include <vector>

#include "simulator/file_io.h"
#include "simulator/working_folder.h"

inline constexpr const char* kTextFilesRecordName = ".velmora-text-files";

// One file of the pair as a save has staged it: written in full beside its
// target, `bytes` being what was written.
struct StagedTextFile {
    StagedFile& file;
    const std::string& bytes;
};

// Puts both staged files in place, or neither: the earlier files are kept
// (linked under a hidden name) and the change recorded before the first
// rename, and a failed second rename puts the earlier first file back. False
// with a reason, `failed` being 0 or 1 for the file whose step failed; the
// pair is then the earlier one, or, when not even undoing was possible, the
// record is left in `folder` for the next run to put the earlier pair back.
bool ReplaceTextFilePair(const WorkingFolder& folder, StagedTextFile first, StagedTextFile second,
                         size_t& failed, std::string& error);

// The user's text files an import sets aside (by their names in the working
// folder) while the decompiler writes new ones: recorded before the first is
// moved, so that a killed import's set-aside files are put back, and marked
// done before the first set-aside file goes, so that none is put back over
// the files of a complete import.
bool RecordSetAside(const WorkingFolder& folder, const std::vector<std::string>& names,
                    std::string& error);
bool RecordImportDone(const WorkingFolder& folder, std::string& error);
// The set-aside files are back, or gone after a complete import.
bool DropTextFilesRecord(const WorkingFolder& folder, std::string& error);

// The name a file is set aside under while the decompiler runs.
std::string SetAsideName(const std::string& name);

// What a run killed while it changed the text files left: a save's pair is
// completed when both new files are there whole, and the earlier pair put
// back otherwise; an unfinished import's set-aside files take their names
// back (what the decompiler wrote goes), a finished one's go. Without a
// record, set-aside files of an earlier version of the program are taken
// back as that version did. Needs the working folder's lock; false with a
// reason when something could not be put right (the record then stays).
bool RecoverTextFiles(const WorkingFolder& folder, std::string& error);

// The message for a RecoverTextFiles that failed with `error`.
std::string TextFilesNotRecoveredText(const std::string& error);

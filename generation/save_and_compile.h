#pragma once

#include "core/stage_outcome.h"
#include "generation/gen_window_sink.h"
#include "generation/generation_texts.h"
#include "generation/replacement.h"
#include "simulator/run_command.h"
#include "simulator/working_folder.h"

// Writes Aircraft.txt and FlightPlans.txt in `folder`, the working folder,
// from `results`; once that is complete the files can be edited and
// compiled. A save that fails says why in its error box and leaves the
// earlier pair and the results as they were; the front end decides how to go
// on.
StageOutcome SaveTrafficFiles(const GenerationResults& results, const WorkingFolder& folder,
                              GenWindowSink& window);

// Runs the carried traffic compiler (or the original one that tools.cfg
// names, through Wine; a tools.cfg line naming no file stops it with an error
// box before anything runs) in `folder`, on the traffic text files there,
// with its output shown or not, and removes it afterwards. Before it runs,
// the traffic file is backed up unless a backup exists, and a backup that
// cannot be made stops it; so does a copy of the traffic file that cannot be
// written beside it as PREVIOUS_TRAFFIC.BGL, which is in place under that
// name before the compiler starts, a read-only traffic file, and another run
// that holds the simulator's lock. Complete after "The compilation finished.";
// Failed when the simulator's folder is not in the prefix, the backup or the
// copy failed, the compiler could not be extracted or started, it failed, or
// it ended without writing the traffic file: each said in a box, since the
// hidden compiler's own messages reach nobody. A simulator root that cannot
// be looked up is Missing, after the lookup's message in an error box.
StageOutcome CompileTraffic(Console console, const WorkingFolder& folder, GenWindowSink& window);

// Whether `results` hold plans; otherwise says so in a warning box. The save
// buttons stay enabled once a run has enabled them, also after a later run
// that stopped without results, and the batch program saves after any run:
// saving no plans would empty the traffic text files, and a compile would
// then empty the simulator's traffic.
bool HasPlansToSave(const GenerationResults& results, WindowSink& window);

// What CompileTraffic would refuse before it runs the compiler (tools.cfg's
// line, another run holding the simulator's lock, the simulator's folder, a
// read-only traffic file, the backup, which it makes when there is none, a
// folder that the copy of the traffic file cannot be written to),
// checked with the same boxes, so that a run that saves and then compiles can
// stop before it changes the text files.
StageOutcome ReadyToCompile(const WorkingFolder& folder, GenWindowSink& window);

// "Save Only": saves, then says how to go on. Complete when the text files
// hold the results.
StageOutcome SaveOnly(const GenerationResults& results, const WorkingFolder& folder,
                      GenWindowSink& window);

// What "Save && Compile" did: whether the text files hold the results now
// (they do even when the compile then fails or is declined), and how the
// command ended.
struct SaveAndCompileOutcome {
    bool saved = false;
    StageOutcome outcome = StageOutcome::Complete();
    // The compiler ran and put the new traffic in place.
    bool compiled = false;
};
// "Save && Compile": saves, then, only when the save is complete, compiles
// when the user answers OK, with the compiler shown unless "Hide Compiler" is
// ticked.
SaveAndCompileOutcome SaveAndCompile(const GenerationResults& results, const WorkingFolder& folder,
                                     GenWindowSink& window);
// "Compile only": compiles the files as they are on disk, compiler hidden.
StageOutcome CompileOnly(const WorkingFolder& folder, GenWindowSink& window);

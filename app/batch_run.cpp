#include "app/batch_run.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "aircraft/aircraft_import.h"
#include "aircraft/airline_list.h"
#include "airports/afd_import.h"
#include "airports/scenery_texts.h"
#include "app/run_leftovers.h"
#include "app/traffic_database.h"
#include "generation/generate_traffic.h"
#include "generation/generation_texts.h"
#include "generation/save_and_compile.h"
#include "simulator/message_presenter.h"
#include "simulator/simulator_root.h"
#include "simulator/working_folder_lock.h"
#include "traffic/text_files_journal.h"
#include "traffic/traffic_import.h"
#include "traffic/traffic_restore.h"
#include "traffic/traffic_texts.h"

namespace {

// One message box as one line of standard error, so that a script can read
// every box as a record; the line breaks inside a text are written as \n.
void WriteMessageLine(const std::string& text, const std::string& caption, MessageIcon icon) {
    std::string line = caption + ": " + MessageIconWord(icon) + ": ";
    for (char c : text) {
        // A text of "a", CR, LF, "b" comes out as a\nb on one line: the carriage return is dropped
        // and the line feed becomes two visible characters.
        if (c == '\n') {
            line += "\\n";
        } else if (c != '\r') {
            line += c;
        }
    }
    line += '\n';
    // Standard output is flushed first so that, when both streams go to the same place, the stage
    // lines printed so far stand before this message.
    std::fflush(stdout);
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

// Takes the messages that reach the installed presenter and not a stage's window, and writes them
// in the same record form, so a script reads both alike.
class StandardErrorMessages : public MessagePresenter {
  public:
    void ShowMessage(const std::string& text, const std::string& caption,
                     MessageIcon icon) override {
        WriteMessageLine(text, caption, icon);
    }
};

// What every stage's window does on a terminal: boxes are written on
// standard error, questions answered OK, and progress overwrites one line of
// a terminal.
template <typename Sink>
class BatchWindow : public Sink {
  public:
    explicit BatchWindow(bool progress) : progress_(progress) {}
    // An early return out of a stage leaves no stale progress text on the terminal's line.
    ~BatchWindow() override { EndProgressLine(); }

    using Sink::Progress;
    void Progress(const StageProgress& progress) override {
        if (progress_ && progress.text != shownProgress_) {
            // The carriage return goes back to the start of the line and ESC [K erases what is
            // left of the old text: when "100" is followed by "7", the 7 covers the 1 and the two
            // zeros are erased. No line feed is written, so that the next text lands on the same
            // line.
            std::fprintf(stderr, "\r%s\x1b[K", progress.text.c_str());
            std::fflush(stderr);
            shownProgress_ = progress.text;
            progressShown_ = true;
        }
    }
    void ShowMessage(const std::string& text, const std::string& caption,
                     MessageIcon icon) override {
        // Without this the message would be appended to the progress text, and a script could not
        // read it as a record.
        EndProgressLine();
        WriteMessageLine(text, caption, icon);
    }
    // A question is shown as every box is, and answered OK.
    bool AskOkCancel(const std::string& text, const std::string& caption) override {
        ShowMessage(text, caption, MessageIcon::Question);
        return true;
    }

    // Does nothing unless a progress line is shown, so it can be called repeatedly, and a run
    // without progress gets no escape sequence on standard error.
    void EndProgressLine() {
        if (progressShown_) {
            std::fputs("\r\x1b[K", stderr);
            std::fflush(stderr);
            progressShown_ = false;
            // Forgetting the text lets the same progress be drawn again after a box has
            // interrupted it; Progress would otherwise skip it as already shown.
            shownProgress_.clear();
        }
    }

  private:
    bool progress_;
    bool progressShown_ = false;
    std::string shownProgress_;
};

class BatchAircraftWindow : public BatchWindow<AircraftWindowSink> {
  public:
    using BatchWindow::BatchWindow;
    void SetStatusText(const std::string& text) override { statusText = text; }

    // A later text replaces an earlier one, and RunBatch prints what stands here once the stage
    // has returned. It stays empty if the stage sets none.
    std::string statusText;
};

class BatchSceneryWindow : public BatchWindow<SceneryWindowSink> {
  public:
    using BatchWindow::BatchWindow;
    void SetStatusText(const std::string& text) override { statusText = text; }

    std::string statusText;
};

class BatchTrafficWindow : public BatchWindow<TrafficWindowSink> {
  public:
    BatchTrafficWindow(bool progress, bool showConsole)
        : BatchWindow(progress), showConsole_(showConsole) {}
    bool HideCompiler() const override { return !showConsole_; }
    void SetStatusText(const std::string& text) override { statusText = text; }

    std::string statusText;

  private:
    bool showConsole_;
};

// Has no status text, unlike the import windows: RunBatch builds the Generation line from the
// results.
class BatchGenerationWindow : public BatchWindow<GenWindowSink> {
  public:
    BatchGenerationWindow(bool progress, const CliOptions& options)
        : BatchWindow(progress), options_(options) {}
    DistributionMethod SelectedMethod() override { return options_.method; }
    bool HideCompiler() const override { return !options_.showConsole; }

  private:
    // Held by reference, so the options must outlive the window.
    const CliOptions& options_;
};

// A stage stopped before it began (tools.cfg refused its tool) has set no
// status yet; its window would still say that it did not import.
void PrintStage(const char* stage, const std::string& status, const char* notImported = "") {
    std::printf("%s: %s\n", stage, status.empty() ? notImported : status.c_str());
    // Output into a pipe is buffered, so without the flush a script would not see the finished
    // stage while the next one runs.
    std::fflush(stdout);
}

// The traffic file put back from one of its copies, in the working folder's
// lock like any run: a compile in the same folder must not cross it.
int RunRestore(CliOptions::Restore restore, const WorkingFolder& folder) {
    BatchTrafficWindow window(false, false);
    switch (RestoreTraffic(
        restore == CliOptions::Restore::Original ? TrafficCopy::Original : TrafficCopy::Previous,
        folder, window)) {
        case RestoreOutcome::Restored:
            return kExitComplete;
        case RestoreOutcome::NoCopy:
            return kExitNoCopy;
        case RestoreOutcome::NoSimulator:
            return kExitNotFound;
        case RestoreOutcome::Declined:
        // Both outcomes leave the switch and end with the general failure status below.
        case RestoreOutcome::Failed:
            break;
    }
    return kExitStageFailed;
}

// airlines.cfg below the root the registry names now, as the aircraft
// window's button writes it: the exit status of what stopped it, if anything.
int WriteAirlines(const std::vector<AircraftModel>& models, BatchAircraftWindow& window) {
    // The root is looked up afresh here, and its failure message has to be shown here too, since
    // the lookup only returns the text.
    std::string root;
    std::string message;
    if (!GetSimulatorRoot(root, message)) {
        window.ShowMessage(message, kProductName, MessageIcon::Error);
        return kExitNotFound;
    }
    return GenerateAirlinesFile(models, root, window) ? kExitComplete : kExitStageFailed;
}

}  // namespace

// Each import has a block of its own, so its window is gone before the next stage's is made.
int RunBatch(const CliOptions& options, const WorkingFolder& folder) {
    StandardErrorMessages presenter;
    InstallMessagePresenter(&presenter);
    WorkingFolderLock lock;
    if (std::string refusal; !lock.Acquire(folder, refusal)) {
        WriteMessageLine(refusal, kProductName, MessageIcon::Error);
        return kExitFolderBusy;
    }
    // Done under the lock, so that another run's save in progress is not taken for one to recover.
    // The desktop program opens its window even if this fails; a batch run stops.
    if (std::string error; !RecoverTextFiles(folder, error)) {
        WriteMessageLine(TextFilesNotRecoveredText(error), kProductName, MessageIcon::Error);
        return kExitStageFailed;
    }
    RemoveLeftoversOfKilledRuns(folder);
    // Comes after the lock and the recovery, which a restore needs as well, but before anything is
    // imported.
    if (options.restore != CliOptions::Restore::None) {
        return RunRestore(options.restore, folder);
    }
    // Progress relies on terminal control sequences, which would only clutter a file or a pipe.
    const bool progress = !options.quiet && isatty(STDERR_FILENO);
    CTrafficDatabase database;

    {
        BatchAircraftWindow window(progress);
        const StageOutcome imported =
            ImportAircraft(database.aircraftModels(), database.categories(), folder, window);
        window.EndProgressLine();
        // A missing file ends the run before the stage's line is printed, whereas a failed stage
        // still prints its status and then ends with 3.
        if (imported.missing()) {
            return kExitNotFound;
        }
        PrintStage("Aircraft", window.statusText);
        if (!imported.complete()) {
            return kExitStageFailed;
        }
        // The window is still alive here for the messages of the writing. A failure stops the run
        // before the scenery is touched.
        if (options.writeAirlines) {
            if (const int status = WriteAirlines(database.aircraftModels(), window);
                status != kExitComplete) {
                return status;
            }
        }
    }

    {
        BatchSceneryWindow window(progress);
        const StageOutcome imported = options.scenery == CliOptions::Scenery::Cache
                                          ? LoadCached(database.airportDirectory(), folder, window)
                                          : ImportAfd(database.airportDirectory(), folder, window);
        window.EndProgressLine();
        if (imported.missing()) {
            return kExitNotFound;
        }
        PrintStage("Scenery", window.statusText, kSceneryNotImported);
        if (!imported.complete()) {
            return kExitStageFailed;
        }
    }

    {
        BatchTrafficWindow window(progress, options.showConsole);
        if (!database.CanImportTraffic()) {
            window.ShowMessage(kImportTrafficRefusal, kProductName, MessageIcon::Warning);
            return kExitStageFailed;
        }
        const StageOutcome imported =
            options.traffic == CliOptions::Traffic::Files
                ? ImportTrafficFiles(window, folder, database.trafficAircraft(),
                                     database.flightPlans())
                : ImportTraffic(window, folder, database.trafficAircraft(), database.flightPlans());
        window.EndProgressLine();
        if (imported.missing()) {
            return kExitNotFound;
        }
        PrintStage("Traffic", window.statusText, kTrafficImportFailed);
        if (!imported.complete()) {
            return kExitStageFailed;
        }
    }

    // Not in a block like the others, because the checks, the save and the compile below use the
    // same window.
    BatchGenerationWindow window(progress, options);
    if (!database.CanGenerate()) {
        window.ShowMessage(kGenerateRefusal, kProductName, MessageIcon::Warning);
        return kExitStageFailed;
    }
    GenerationResults results;
    // The seed is optional, so --seed=0 counts as given and is used; only its absence falls back
    // to the tick count.
    const StageOutcome generated =
        GenerateTraffic(database.records(), folder, window, results,
                        options.seed ? *options.seed : MillisecondTickCount());
    window.EndProgressLine();
    if (!generated.complete()) {
        return kExitStageFailed;
    }
    PrintStage("Generation", GenerationCompleteText(results.newPlanLines.size()));
    // Printed before the output choice, so that --no-save gives the summary as well.
    if (options.summary) {
        for (const std::string& line : CoverageSummaryLines(results.coverage)) {
            std::printf("%s\n", line.c_str());
        }
        std::fflush(stdout);
    }
    if (options.output == CliOptions::Output::NoSave) {
        return kExitComplete;
    }
    // What the compile would refuse is refused before the text files change.
    if (!HasPlansToSave(results, window)) {
        return kExitStageFailed;
    }
    if (options.output == CliOptions::Output::Compile) {
        if (const StageOutcome ready = ReadyToCompile(folder, window); !ready.complete()) {
            return ready.missing() ? kExitNotFound : kExitStageFailed;
        }
    }
    if (!SaveTrafficFiles(results, folder, window).complete()) {
        return kExitSaveFailed;
    }
    if (options.output == CliOptions::Output::Compile) {
        // The compile is handed the folder and not the results, so the save has to come first.
        const StageOutcome compiled =
            CompileTraffic(options.showConsole ? Console::Shown : Console::Hidden, folder, window);
        if (!compiled.complete()) {
            return compiled.missing() ? kExitNotFound : kExitStageFailed;
        }
    }
    return kExitComplete;
}

#pragma once

#include <QDialog>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "generation/gen_window_sink.h"
#include "generation/replacement.h"
#include "traffic/traffic_records.h"
#include "ui/dialog_units.h"
#include "ui/open_in_editor.h"
#include "ui/procedure_runner.h"
#include "ui/qt_window_sink.h"
#include "ui/report_view.h"

namespace Ui {
class CGenTraffic;
}

// The fourth stage: generates the new traffic, shows which aircraft got how
// many flights, and saves, edits and compiles the result. The results belong
// to the window and end with it.
class CGenTraffic : public QDialog, public QtWindowSink<GenWindowSink> {
    Q_OBJECT

  public:
    // The imported records are only read, and outlive the window.
    CGenTraffic(const ImportedRecords& records, const WorkingFolder& folder, QWidget* parent);
    ~CGenTraffic() override;

    // The results of the last run.
    std::vector<std::string>& newPlanLines() { return results_.newPlanLines; }
    std::map<std::string, NewAircraft>& newAircraft() { return results_.newAircraft; }
    std::map<std::string, int>& flightCounts() { return results_.flightCounts; }
    const GenerationResults& results() const { return results_; }
    // What the simulator's traffic is after the window's last complete
    // compile ("Compiled the new traffic: 23000 plans, 46 AI aircraft"), for
    // the main window's traffic line; empty while nothing was compiled.
    const std::string& compiledText() const { return compiledText_; }

    // What the generation, the save and the compilation ask of the window.
    // The method the box shows, "Evenly" or "Randomly".
    DistributionMethod SelectedMethod() override;
    bool HideCompiler() const override;

    // What a complete run shows: the titles of the results, the most flown
    // first, and View Report, Summary, Save Only and Save && Compile
    // enabled; nothing is disabled again.
    void ShowResults();
    // What a complete save shows: Edit Aircraft, Edit FlighPlans and Compile
    // only enabled, and the results count as saved.
    void ShowSaved();

    // Whether the window holds results of a run that are not in the traffic
    // text files: closing it would lose them.
    bool HasUnsavedResults() const;
    // Whether the user, asked while there are unsaved results, agrees to
    // lose them; true without a question when there are none.
    bool AgreesToLoseResults();
    // Closes the window without a question: the results go with it. Once a
    // running procedure is done, when one runs.
    void CloseLosingResults();

  protected:
    void ShowProgress(const StageProgress& progress) override;
    // Close, the Escape key and the close box: the results go with the
    // window, once the user agreed to lose results that are not saved.
    void reject() override;

  private:
    void OnGenerate();
    void OnViewReport();
    void OnSummary();
    void OnEditAircraft();
    void OnEditFlightPlans();
    void OnSaveOnly();
    void OnSaveAndCompile();
    void OnCompileOnly();
    // `row` is a row of the aircraft list as filled, or -1 for none.
    void OnAircraftOpened(int row);

    const ImportedRecords& records_;
    const WorkingFolder folder_;
    GenerationResults results_;
    // Whether the results of the last run are in the traffic text files.
    bool saved_ = false;
    std::string compiledText_;
    // Set once the user has agreed to lose the results, or another window
    // has for them.
    bool closing_ = false;
    std::unique_ptr<Ui::CGenTraffic> ui_;
    ByteRowModel* aircraft_ = nullptr;
    ReportProxyModel* shownAircraft_ = nullptr;
};

#pragma once

#include <QDialog>
#include <memory>
#include <string>

#include "airports/afd_import.h"
#include "airports/airport_directory.h"
#include "ui/dialog_units.h"
#include "ui/procedure_runner.h"
#include "ui/program_resources.h"
#include "ui/qt_window_sink.h"
#include "ui/report_view.h"

class QLineEdit;

namespace Ui {
class CSceneryDialog;
}

// The second stage: fills the airport directory from the simulator's
// scenery (slow) or from the cache file (fast), and shows it as a tree of
// regions, countries, states, cities and airports.
class CSceneryDialog : public QDialog, public QtWindowSink<SceneryWindowSink> {
    Q_OBJECT

  public:
    // The directory and the main window's pictures outlive the window.
    CSceneryDialog(AirportDirectory& directory, const ImageList& images,
                   const WorkingFolder& folder, QWidget* parent);
    ~CSceneryDialog() override;

    // The one-line result the main window shows once this window has closed.
    const std::string& statusText() const { return statusText_; }

    // What the import and the cache load tell the window.
    void SetStatusText(const std::string& text) override;

    // The tree of the directory's hierarchy, as a complete import leaves it.
    void FillDirectoryTree();

  protected:
    void ShowProgress(const StageProgress& progress) override;
    void done(int result) override;

  private:
    void OnImportFromFs();
    void OnLoadCached();
    // Runs an import or the cache load, with the tree emptied meanwhile.
    void RunFilling(const QString& activity,
                    StageOutcome (*fill)(AirportDirectory&, const WorkingFolder&,
                                         SceneryWindowSink&));

    AirportDirectory& directory_;
    const ImageList& images_;
    const WorkingFolder folder_;
    std::string statusText_;
    std::unique_ptr<Ui::CSceneryDialog> ui_;
    QLineEdit* resultLine_ = nullptr;
    QLineEdit* filterBox_ = nullptr;
};

#pragma once

#include <QDialog>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "airports/airport_directory.h"
#include "simulator/working_folder.h"
#include "traffic/traffic_import.h"
#include "traffic/traffic_records.h"
#include "traffic/traffic_restore.h"
#include "ui/dialog_units.h"
#include "ui/procedure_runner.h"
#include "ui/qt_window_sink.h"
#include "ui/report_view.h"

namespace Ui {
class CTraffic;
}

// Where the window keeps its "Hide Compiler" between starts; the main
// window's "Import all" runs the decompiler as it says too.
// The status line after a restore.
inline constexpr const char* kOriginalRestoredText =
    "Original traffic restored in the simulator: import it again";
inline constexpr const char* kPreviousRestoredText =
    "Previous traffic restored in the simulator: import it again";

inline const QString kTrafficHideCompilerKey = QStringLiteral("traffic/hideCompiler");

// The third stage: imports the simulator's existing AI traffic and lists the
// airports its legs use, the busiest first; and puts the traffic file back as
// the first import found it, or as it was before the last compile.
class CTraffic : public QDialog, public QtWindowSink<TrafficWindowSink> {
    Q_OBJECT

  public:
    // The import fills the traffic aircraft and plans, and names the
    // airports of its list from `directory`; all three outlive the window.
    // The import and the restore work in `folder`.
    CTraffic(const AirportDirectory& directory,
             std::map<std::string, TrafficAircraft>& trafficAircraft,
             std::vector<FlightPlan>& flightPlans, const WorkingFolder& folder, QWidget* parent);
    ~CTraffic() override;

    // The one-line result the main window shows once this window has closed.
    const std::string& statusText() const { return statusText_; }

    // What the traffic import and the restore tell the window.
    void SetStatusText(const std::string& text) override {
        OnWindowThread([&] { statusText_ = text; });
    }
    bool HideCompiler() const override;

    // Lists the airports of the plans held (AirportRowsOf), the busiest
    // first, as a complete import does.
    void ListAirports(const std::vector<TrafficAirportRow>& rows);

  protected:
    void ShowProgress(const StageProgress& progress) override;
    void done(int result) override;

  private:
    void OnImportTraffic();
    void OnRestore(TrafficCopy copy);
    // Each restore button is usable while its copy is there.
    void EnableRestoreButtons();

    const AirportDirectory& directory_;
    std::map<std::string, TrafficAircraft>& trafficAircraft_;
    std::vector<FlightPlan>& flightPlans_;
    const WorkingFolder folder_;
    std::string statusText_;
    std::unique_ptr<Ui::CTraffic> ui_;
    ByteRowModel* airports_ = nullptr;
};

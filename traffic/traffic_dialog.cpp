#include "traffic/traffic_dialog.h"

#include <QLineEdit>

#include "simulator/simulator_root.h"
#include "traffic/traffic_texts.h"
#include "ui/program_resources.h"
#include "ui/qt_message_presenter.h"
#include "ui/window_texts.h"
#include "ui_traffic_dialog.h"

namespace {

const QString kHelpText = QStringLiteral(
    "This dialog imports the contents of traffic.bgl file that contains FS AI traffic.");

enum Column { kAirportColumn, kCountryColumn, kFlightsColumn };

}  // namespace

CTraffic::CTraffic(const AirportDirectory& directory,
                   std::map<std::string, TrafficAircraft>& trafficAircraft,
                   std::vector<FlightPlan>& flightPlans, const WorkingFolder& folder,
                   QWidget* parent)
    : QDialog(parent),
      QtWindowSink(this),
      directory_(directory),
      trafficAircraft_(trafficAircraft),
      flightPlans_(flightPlans),
      folder_(folder),
      ui_(std::make_unique<Ui::CTraffic>()) {
    ui_->setupUi(this);
    airports_ = new ByteRowModel(
        {QStringLiteral("Airport"), QStringLiteral("Country"), QStringLiteral("Fl. freq.")}, this);
    airports_->SetCountColumns({kFlightsColumn});
    airports_->SetHeadingTip(kFlightsColumn,
                             QStringLiteral("The legs of the traffic that fly to or from the "
                                            "airport, its flight frequency."));
    ReportProxyModel* shown = SetUpReportView(*ui_->airportList, *airports_);
    AddFilterBox(*ui_->airportList, *shown, "airportFilter");
    ui_->helpText->setText(kHelpText);
    ui_->hideCompiler->setChecked(true);
    ui_->hideCompiler->setToolTip(kHideCompilerTip);
    RememberChoice(*ui_->hideCompiler, kTrafficHideCompilerKey);
    runner_.AddProgressRow(*ui_->progressLine);
    connect(ui_->import, &QPushButton::clicked, this, &CTraffic::OnImportTraffic);
    connect(ui_->close, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui_->restoreOriginal, &QPushButton::clicked, this,
            [this] { OnRestore(TrafficCopy::Original); });
    connect(ui_->restorePrevious, &QPushButton::clicked, this,
            [this] { OnRestore(TrafficCopy::Previous); });
    EnableRestoreButtons();
    OpenAtDialogUnits(*this, 264, 178, true);
    RememberGeometry(*this, QStringLiteral("windows/traffic"));
    KeepColumnProportions(*ui_->airportList, ContentWidths(*ui_->airportList, {kAirportColumn}));
}

CTraffic::~CTraffic() = default;

void CTraffic::done(int result) {
    if (!runner_.DeferClose([this, result] { done(result); })) {
        QDialog::done(result);
    }
}

void CTraffic::ShowProgress(const StageProgress& progress) {
    ui_->progressLine->setText(WindowStatusText(progress.text));
}

bool CTraffic::HideCompiler() const {
    return OnWindowThread([this] { return ui_->hideCompiler->isChecked(); });
}

// The rows come sorted; the list keeps their order.
void CTraffic::ListAirports(const std::vector<TrafficAirportRow>& rows) {
    std::vector<std::vector<std::string>> cells;
    cells.reserve(rows.size());
    for (const TrafficAirportRow& row : rows) {
        cells.push_back({row.name, row.country, std::to_string(row.legs)});
    }
    airports_->SetRows(std::move(cells));
}

void CTraffic::OnImportTraffic() {
    if (runner_.running()) {
        return;
    }
    runner_.Run(QStringLiteral("importing"), [this] {
        // The rows are counted off the window's thread too: hundreds of
        // thousands of plans take a while.
        std::vector<TrafficAirportRow> rows;
        const bool complete = runner_.OffThread([this, &rows] {
            if (!ImportTraffic(*this, folder_, trafficAircraft_, flightPlans_).complete()) {
                return false;
            }
            Progress(kSortingItems);
            rows = AirportRowsOf(flightPlans_, directory_);
            return true;
        });
        if (complete) {
            ListAirports(rows);
            // The import's summary again, in place of the sorting.
            ui_->progressLine->setText(WindowStatusText(statusText_));
        } else if (flightPlans_.empty()) {
            // A refused import keeps the traffic it had, and its list.
            airports_->SetRows({});
        }
    });
    // The first import makes the backup. Asked once the run has given the
    // buttons back, which would otherwise undo the answer.
    EnableRestoreButtons();
}

void CTraffic::OnRestore(TrafficCopy copy) {
    if (runner_.running()) {
        return;
    }
    runner_.Run(QStringLiteral("restoring the traffic"), [this, copy] {
        const RestoreOutcome restored =
            runner_.OffThread([this, copy] { return RestoreTraffic(copy, folder_, *this); });
        // What the program holds is no longer what the simulator flies.
        if (restored == RestoreOutcome::Restored) {
            SetStatusText(copy == TrafficCopy::Original ? kOriginalRestoredText
                                                        : kPreviousRestoredText);
        }
    });
    EnableRestoreButtons();
}

void CTraffic::EnableRestoreButtons() {
    // Looked up quietly: a window that merely opens must not end the program
    // over a registry that no longer names the simulator.
    int failure = 0;
    const std::optional<std::string> root = FindSimulatorRoot(failure);
    // Putting back the very bytes in place would only replace the previous
    // copy with them.
    ui_->restoreOriginal->setEnabled(root && TrafficCopyWouldChange(*root, TrafficCopy::Original));
    ui_->restorePrevious->setEnabled(root && TrafficCopyExists(*root, TrafficCopy::Previous));
}

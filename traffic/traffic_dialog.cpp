#include "traffic/traffic_dialog.h"

#include "simulator/simulator_root.h"
#include "ui/qt_message_presenter.h"
#include "ui_traffic_dialog.h"

namespace {

const QString kHelpText = QStringLiteral(
    "This dialog imports the contents of traffic.bgl file that contains FS AI traffic.");

}  // namespace

CTraffic::CTraffic(const AirportDirectory& directory,
                   std::map<std::string, TrafficAircraft>& trafficAircraft,
                   std::vector<FlightPlan>& flightPlans, QWidget* parent)
    : QDialog(parent),
      QtWindowSink(this),
      directory_(directory),
      trafficAircraft_(trafficAircraft),
      flightPlans_(flightPlans),
      ui_(std::make_unique<Ui::CTraffic>()) {
    ui_->setupUi(this);
    airports_ = new ByteRowModel(
        {QStringLiteral("Airport"), QStringLiteral("Country"), QStringLiteral("Fl. freq.")}, this);
    ui_->airportList->setModel(airports_);
    SetUpReportView(*ui_->airportList);
    ui_->helpText->setText(kHelpText);
    ui_->hideCompiler->setChecked(true);
    runner_.AddProgressRow(*ui_->progressLine);
    connect(ui_->import, &QPushButton::clicked, this, &CTraffic::OnImportTraffic);
    connect(ui_->close, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui_->restoreOriginal, &QPushButton::clicked, this,
            [this] { OnRestore(TrafficCopy::Original); });
    connect(ui_->restorePrevious, &QPushButton::clicked, this,
            [this] { OnRestore(TrafficCopy::Previous); });
    EnableRestoreButtons();
    OpenAtDialogUnits(*this, 264, 178, true);
    // Each column a third of the list, less a pixel, at every width.
    KeepColumnProportions(*ui_->airportList, [columns = airports_->columnCount()](int width) {
        return QList<int>(columns, width / columns - 1);
    });
}

CTraffic::~CTraffic() = default;

void CTraffic::done(int result) {
    if (!runner_.DeferClose([this, result] { done(result); })) {
        QDialog::done(result);
    }
}

void CTraffic::ShowProgress(const StageProgress& progress) {
    ui_->progressLine->setText(ToDisplayText(progress.text));
}

bool CTraffic::HideCompiler() const {
    return OnWindowThread([this] { return ui_->hideCompiler->isChecked(); });
}

void CTraffic::ListAirports() {
    ListAirports(AirportRowsOf(flightPlans_, directory_));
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
            if (!ImportTraffic(*this, trafficAircraft_, flightPlans_).complete()) {
                return false;
            }
            Progress("Sorting items...");
            rows = AirportRowsOf(flightPlans_, directory_);
            return true;
        });
        if (complete) {
            ListAirports(rows);
            // The import's summary again, in place of the sorting.
            ui_->progressLine->setText(ToDisplayText(statusText_));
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
    runner_.Run(QStringLiteral("restoring the traffic"),
                [this, copy] { runner_.OffThread([this, copy] { RestoreTraffic(copy, *this); }); });
    EnableRestoreButtons();
}

void CTraffic::EnableRestoreButtons() {
    // Looked up quietly: a window that merely opens must not end the program
    // over a registry that no longer names the simulator.
    int failure = 0;
    const std::optional<std::string> root = FindSimulatorRoot(failure);
    ui_->restoreOriginal->setEnabled(root && TrafficCopyExists(*root, TrafficCopy::Original));
    ui_->restorePrevious->setEnabled(root && TrafficCopyExists(*root, TrafficCopy::Previous));
}

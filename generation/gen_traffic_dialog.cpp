#include "generation/gen_traffic_dialog.h"

#include <QEvent>
#include <QMouseEvent>

#include "app/qt_message_presenter.h"
#include "generation/flights_by_ac_dialog.h"
#include "generation/generate_traffic.h"
#include "generation/save_and_compile.h"
#include "generation/summary_dialog.h"
#include "simulator/run_command.h"
#include "simulator/traffic_file_names.h"
#include "ui_gen_traffic_dialog.h"

CGenTraffic::CGenTraffic(const CTrafficDatabase& database, QWidget* parent)
    : QDialog(parent),
      QtWindowSink(this),
      database_(database),
      ui_(std::make_unique<Ui::CGenTraffic>()) {
    ui_->setupUi(this);
    aircraft_ =
        new ByteRowModel({QStringLiteral("Aircraft Title"), QStringLiteral("Fl. freq.")}, this);
    ui_->id1021->setModel(aircraft_);
    SetUpReportView(*ui_->id1021);
    ui_->id1021->viewport()->installEventFilter(this);
    ui_->id1028->setChecked(true);
    // The box keeps its entries in alphabetical order, so "Evenly" comes
    // first and is the one selected.
    ui_->id1029->addItem(QStringLiteral("Randomly"));
    ui_->id1029->addItem(QStringLiteral("Evenly"));
    ui_->id1029->model()->sort(0);
    ui_->id1029->setCurrentIndex(0);

    connect(ui_->id1019, &QPushButton::clicked, this, &CGenTraffic::OnGenerate);
    connect(ui_->id1023, &QPushButton::clicked, this, &CGenTraffic::OnViewReport);
    connect(ui_->showSummary, &QPushButton::clicked, this, &CGenTraffic::OnSummary);
    connect(ui_->id1025, &QPushButton::clicked, this, &CGenTraffic::OnEditAircraft);
    connect(ui_->id1026, &QPushButton::clicked, this, &CGenTraffic::OnEditFlightPlans);
    connect(ui_->id1020, &QPushButton::clicked, this, &CGenTraffic::OnSaveOnly);
    connect(ui_->id1022, &QPushButton::clicked, this, &CGenTraffic::OnSaveAndCompile);
    connect(ui_->id1027, &QPushButton::clicked, this, &CGenTraffic::OnCompileOnly);
    connect(ui_->id2, &QPushButton::clicked, this, &QDialog::reject);
    NameControlsByNumber(*this);
    OpenAtDialogUnits(*this, 329, 222, true);
}

CGenTraffic::~CGenTraffic() = default;

void CGenTraffic::reject() {
    if (running_) {
        return;
    }
    results_ = GenerationResults();
    QDialog::reject();
}

void CGenTraffic::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!columnsSet_) {
        columnsSet_ = true;
        const int width = ui_->id1021->viewport()->width();
        ui_->id1021->setColumnWidth(0, static_cast<int>(width * 0.8));
        ui_->id1021->setColumnWidth(1, static_cast<int>(width * 0.2));
    }
}

// Double-clicks below the last row count too: they open the flights of no
// aircraft. The list's headings are not part of its viewport.
bool CGenTraffic::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui_->id1021->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        OnAircraftDoubleClicked(static_cast<QMouseEvent*>(event)->position().toPoint());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void CGenTraffic::SetStatusBox(const std::string& text) {
    ui_->id1008->setText(ToDisplayText(text));
}

std::string CGenTraffic::DistributionMethodText() {
    return ui_->id1029->currentText().toStdString();
}

bool CGenTraffic::HideCompilerTicked() {
    return ui_->id1028->isChecked();
}

void CGenTraffic::ClearAircraftList() {
    aircraft_->Clear();
}

// The rows come sorted, the most flown title first.
void CGenTraffic::FillAircraftList(const std::vector<AircraftListRow>& rows) {
    std::vector<std::vector<std::string>> cells;
    cells.reserve(rows.size());
    for (const AircraftListRow& row : rows) {
        cells.push_back({row.title, std::to_string(row.flights)});
    }
    aircraft_->SetRows(std::move(cells));
    DiagnosticTrace("step 8 done. sorting...\n");
    DiagnosticTrace("done. enabling buttons...\n");
}

void CGenTraffic::EnableResultButtons() {
    ui_->id1023->setEnabled(true);
    ui_->showSummary->setEnabled(true);
    ui_->id1020->setEnabled(true);
    ui_->id1022->setEnabled(true);
}

void CGenTraffic::EnableSavedFileButtons() {
    ui_->id1025->setEnabled(true);
    ui_->id1026->setEnabled(true);
    ui_->id1027->setEnabled(true);
}

bool CGenTraffic::AskOkCancel(const std::string& text, const std::string& caption) {
    return AskWindowQuestion(this, text, caption);
}

void CGenTraffic::OnGenerate() {
    ReentryGuard guard(running_);
    if (!guard) {
        return;
    }
    GenerateTraffic(database_, *this, results_, MillisecondTickCount());
}

void CGenTraffic::OnViewReport() {
    ReentryGuard guard(running_);
    if (guard) {
        RunCommand("notepad report.txt", false, false);
    }
}

void CGenTraffic::OnSummary() {
    ReentryGuard guard(running_);
    if (guard) {
        CSummaryDlg summary(results_.coverage, this);
        summary.exec();
    }
}

void CGenTraffic::OnEditAircraft() {
    ReentryGuard guard(running_);
    if (guard) {
        RunCommand(BuildEditorCommand(kAircraftFileName), false, false);
    }
}

void CGenTraffic::OnEditFlightPlans() {
    ReentryGuard guard(running_);
    if (guard) {
        RunCommand(BuildEditorCommand(kFlightPlansFileName), false, false);
    }
}

void CGenTraffic::OnSaveOnly() {
    ReentryGuard guard(running_);
    if (guard) {
        SaveOnly(results_, *this);
    }
}

void CGenTraffic::OnSaveAndCompile() {
    ReentryGuard guard(running_);
    if (guard) {
        SaveAndCompile(results_, *this);
    }
}

// The files on disk are compiled as they are, edited or not, and always
// without the compiler's console.
void CGenTraffic::OnCompileOnly() {
    ReentryGuard guard(running_);
    if (guard) {
        CompileOnly(*this);
    }
}

void CGenTraffic::OnAircraftDoubleClicked(const QPoint& position) {
    ReentryGuard guard(running_);
    if (!guard) {
        return;
    }
    const QModelIndex row = ui_->id1021->indexAt(position);
    const std::string title = row.isValid() ? aircraft_->Cell(row.row(), 0) : std::string();
    std::unique_ptr<CFlightsByAcDlg> flights;
    {
        BusyCursor busy(*this);
        flights = std::make_unique<CFlightsByAcDlg>(database_, title, results_.newPlanLines,
                                                    results_.newAircraft, this);
    }
    flights->exec();
}

#include "generation/gen_traffic_dialog.h"

#include <QEvent>
#include <QMouseEvent>

#include "generation/flights_by_ac_dialog.h"
#include "generation/generate_traffic.h"
#include "generation/save_and_compile.h"
#include "generation/summary_dialog.h"
#include "simulator/run_command.h"
#include "simulator/traffic_file_names.h"
#include "ui/qt_message_presenter.h"
#include "ui_gen_traffic_dialog.h"

CGenTraffic::CGenTraffic(const ImportedRecords& records, QWidget* parent)
    : QDialog(parent),
      QtWindowSink(this),
      records_(records),
      ui_(std::make_unique<Ui::CGenTraffic>()) {
    ui_->setupUi(this);
    aircraft_ =
        new ByteRowModel({QStringLiteral("Aircraft Title"), QStringLiteral("Fl. freq.")}, this);
    ui_->aircraftList->setModel(aircraft_);
    SetUpReportView(*ui_->aircraftList);
    ui_->aircraftList->viewport()->installEventFilter(this);
    ui_->hideCompiler->setChecked(true);
    // The box keeps its entries in alphabetical order, so "Evenly" comes
    // first and is the one selected.
    ui_->methodBox->addItem(QStringLiteral("Randomly"));
    ui_->methodBox->addItem(QStringLiteral("Evenly"));
    ui_->methodBox->model()->sort(0);
    ui_->methodBox->setCurrentIndex(0);

    connect(ui_->generate, &QPushButton::clicked, this, &CGenTraffic::OnGenerate);
    connect(ui_->viewReport, &QPushButton::clicked, this, &CGenTraffic::OnViewReport);
    connect(ui_->showSummary, &QPushButton::clicked, this, &CGenTraffic::OnSummary);
    connect(ui_->editAircraft, &QPushButton::clicked, this, &CGenTraffic::OnEditAircraft);
    connect(ui_->editFlightPlans, &QPushButton::clicked, this, &CGenTraffic::OnEditFlightPlans);
    connect(ui_->saveOnly, &QPushButton::clicked, this, &CGenTraffic::OnSaveOnly);
    connect(ui_->saveAndCompile, &QPushButton::clicked, this, &CGenTraffic::OnSaveAndCompile);
    connect(ui_->compileOnly, &QPushButton::clicked, this, &CGenTraffic::OnCompileOnly);
    connect(ui_->close, &QPushButton::clicked, this, &QDialog::reject);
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
        const int width = ui_->aircraftList->viewport()->width();
        ui_->aircraftList->setColumnWidth(0, static_cast<int>(width * 0.8));
        ui_->aircraftList->setColumnWidth(1, static_cast<int>(width * 0.2));
    }
}

// Double-clicks below the last row count too: they open the flights of no
// aircraft. The list's headings are not part of its viewport.
bool CGenTraffic::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui_->aircraftList->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        OnAircraftDoubleClicked(static_cast<QMouseEvent*>(event)->position().toPoint());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void CGenTraffic::SetStatusBox(const std::string& text) {
    ui_->progressBox->setText(ToDisplayText(text));
}

DistributionMethod CGenTraffic::SelectedMethod() {
    return MethodFromText(ui_->methodBox->currentText().toStdString());
}

bool CGenTraffic::HideCompiler() const {
    return ui_->hideCompiler->isChecked();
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
    ui_->viewReport->setEnabled(true);
    ui_->showSummary->setEnabled(true);
    ui_->saveOnly->setEnabled(true);
    ui_->saveAndCompile->setEnabled(true);
}

void CGenTraffic::EnableSavedFileButtons() {
    ui_->editAircraft->setEnabled(true);
    ui_->editFlightPlans->setEnabled(true);
    ui_->compileOnly->setEnabled(true);
}

bool CGenTraffic::AskOkCancel(const std::string& text, const std::string& caption) {
    return AskWindowQuestion(this, text, caption);
}

void CGenTraffic::OnGenerate() {
    ReentryGuard guard(running_);
    if (!guard) {
        return;
    }
    GenerateTraffic(records_, *this, results_, MillisecondTickCount());
}

void CGenTraffic::OnViewReport() {
    ReentryGuard guard(running_);
    if (guard) {
        RunCommand("notepad report.txt", RunMode::Detached, Console::Hidden);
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
        RunCommand(BuildEditorCommand(kAircraftFileName), RunMode::Detached, Console::Hidden);
    }
}

void CGenTraffic::OnEditFlightPlans() {
    ReentryGuard guard(running_);
    if (guard) {
        RunCommand(BuildEditorCommand(kFlightPlansFileName), RunMode::Detached, Console::Hidden);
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
    const QModelIndex row = ui_->aircraftList->indexAt(position);
    const std::string title = row.isValid() ? aircraft_->Cell(row.row(), 0) : std::string();
    std::unique_ptr<CFlightsByAcDlg> flights;
    {
        BusyCursor busy(*this);
        flights = std::make_unique<CFlightsByAcDlg>(
            records_.airportDirectory, title, results_.newPlanLines, results_.newAircraft, this);
    }
    flights->exec();
}

#include "generation/gen_traffic_dialog.h"

#include <QKeyEvent>
#include <QEvent>
#include <QMouseEvent>

#include "generation/flights_by_ac_dialog.h"
#include "generation/generate_traffic.h"
#include "generation/save_and_compile.h"
#include "generation/summary_dialog.h"
#include "simulator/run_command.h"
#include "simulator/traffic_file_names.h"
#include "ui/program_resources.h"
#include "ui/qt_message_presenter.h"
#include "ui/window_texts.h"
#include "ui_gen_traffic_dialog.h"

CGenTraffic::CGenTraffic(const ImportedRecords& records, const WorkingFolder& folder,
                         QWidget* parent)
    : QDialog(parent),
      QtWindowSink(this),
      records_(records),
      folder_(folder),
      ui_(std::make_unique<Ui::CGenTraffic>()) {
    ui_->setupUi(this);
    aircraft_ =
        new ByteRowModel({QStringLiteral("Aircraft Title"), QStringLiteral("Fl. freq.")}, this);
    aircraft_->SetCountColumns({1});
    aircraft_->SetHeadingTip(
        1, QStringLiteral("The flights of the new traffic that the aircraft flies, its flight "
                          "frequency."));
    shownAircraft_ = SetUpReportView(*ui_->aircraftList, *aircraft_);
    // Double-clicks below the last row count too: they open the flights of
    // no aircraft. Enter opens the current row's.
    OpenRowsOnDoubleClickAndEnter(
        *ui_->aircraftList, [this](int row) { OnAircraftOpened(row); }, true);
    ui_->hideCompiler->setChecked(true);
    ui_->hideCompiler->setToolTip(kHideCompilerTip);
    runner_.AddProgressRow(*ui_->progressBox);
    // The box keeps its entries in alphabetical order, so "Evenly" comes
    // first and is the one selected.
    ui_->methodBox->addItem(QStringLiteral("Randomly"));
    ui_->methodBox->setItemData(
        0,
        QStringLiteral("Each flight gets an aircraft drawn at random among those that fit it, "
                       "so that some fly more than others."),
        Qt::ToolTipRole);
    ui_->methodBox->addItem(QStringLiteral("Evenly"));
    ui_->methodBox->setItemData(
        1,
        QStringLiteral("Each flight gets the aircraft that fits it and has flown least so far, "
                       "so that the flights are shared out evenly."),
        Qt::ToolTipRole);
    ui_->methodBox->model()->sort(0);
    ui_->methodBox->setCurrentIndex(0);
    // The box's own tooltip follows the method shown.
    const auto tipOfShown = [this] {
        ui_->methodBox->setToolTip(ui_->methodBox->currentData(Qt::ToolTipRole).toString());
    };
    connect(ui_->methodBox, &QComboBox::currentIndexChanged, this, tipOfShown);
    RememberChoice(*ui_->methodBox, QStringLiteral("generation/method"));
    RememberChoice(*ui_->hideCompiler, QStringLiteral("generation/hideCompiler"));
    tipOfShown();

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
    RememberGeometry(*this, QStringLiteral("windows/generation"));
    KeepColumnProportions(*ui_->aircraftList, ContentWidths(*ui_->aircraftList, {0}));
}

CGenTraffic::~CGenTraffic() = default;

// "Close", Escape and the close box are each one click away from throwing
// away a generation that may not be repeatable (a random one): all three ask
// while the results are not saved. Asked once the procedure that runs is
// done: it may be the save.
void CGenTraffic::reject() {
    if (runner_.DeferClose([this] { reject(); })) {
        return;
    }
    if (!closing_ && !AgreesToLoseResults()) {
        return;
    }
    closing_ = false;
    results_ = GenerationResults();
    QDialog::reject();
}

bool CGenTraffic::HasUnsavedResults() const {
    return !results_.newPlanLines.empty() && !saved_;
}

bool CGenTraffic::AgreesToLoseResults() {
    return !HasUnsavedResults() ||
           AskWindowQuestion(this,
                             "The generated traffic has not been saved, and it is lost when "
                             "this window closes. Close the window?",
                             kProductName);
}

void CGenTraffic::CloseLosingResults() {
    closing_ = true;
    reject();
}

void CGenTraffic::ShowProgress(const StageProgress& progress) {
    ui_->progressBox->setText(WindowStatusText(progress.text));
}

DistributionMethod CGenTraffic::SelectedMethod() {
    return OnWindowThread(
        [this] { return MethodFromText(ui_->methodBox->currentText().toStdString()); });
}

bool CGenTraffic::HideCompiler() const {
    return OnWindowThread([this] { return ui_->hideCompiler->isChecked(); });
}

void CGenTraffic::ShowResults() {
    std::vector<std::vector<std::string>> cells;
    const std::vector<AircraftListRow> rows = AircraftListRows(results_.flightCounts);
    cells.reserve(rows.size());
    for (const AircraftListRow& row : rows) {
        cells.push_back({row.title, std::to_string(row.flights)});
    }
    aircraft_->SetRows(std::move(cells));
    for (QWidget* button :
         {ui_->viewReport, ui_->showSummary, ui_->saveOnly, ui_->saveAndCompile}) {
        runner_.Enable(*button);
    }
}

// Only a complete save enables these: the results are in the traffic text
// files now.
void CGenTraffic::ShowSaved() {
    saved_ = true;
    for (QWidget* button : {ui_->editAircraft, ui_->editFlightPlans, ui_->compileOnly}) {
        runner_.Enable(*button);
    }
}

// A run begins: whatever was saved is no longer what the window holds.
void CGenTraffic::OnGenerate() {
    runner_.Run(QStringLiteral("generating"), [this] {
        saved_ = false;
        aircraft_->Clear();
        const uint32_t seed = MillisecondTickCount();
        if (runner_.OffThread([this, seed] {
                return GenerateTraffic(records_, folder_, *this, results_, seed).complete();
            })) {
            ShowResults();
        }
    });
}

void CGenTraffic::OnViewReport() {
    runner_.Run({}, [this] { OpenInEditor(*this, folder_.File(kReportFileName)); });
}

// The summary window reads the results: the window must not close under it.
void CGenTraffic::OnSummary() {
    runner_.Run({}, [this] {
        CSummaryDlg summary(results_.coverage, this);
        summary.exec();
    });
}

void CGenTraffic::OnEditAircraft() {
    runner_.Run({}, [this] { OpenInEditor(*this, folder_.File(kAircraftFileName)); });
}

void CGenTraffic::OnEditFlightPlans() {
    runner_.Run({}, [this] { OpenInEditor(*this, folder_.File(kFlightPlansFileName)); });
}

void CGenTraffic::OnSaveOnly() {
    runner_.Run(QStringLiteral("saving"), [this] {
        if (runner_.OffThread([this] { return SaveOnly(results_, folder_, *this).complete(); })) {
            ShowSaved();
        }
    });
}

void CGenTraffic::OnSaveAndCompile() {
    runner_.Run(QStringLiteral("compiling"), [this] {
        const SaveAndCompileOutcome outcome = runner_.OffThread(
            [this] { return SaveAndCompile(results_, folder_, *this); });
        if (outcome.saved) {
            ShowSaved();
        }
        if (outcome.compiled) {
            compiledText_ =
                "Compiled the new traffic: " + std::to_string(results_.newPlanLines.size()) +
                " plans, " + std::to_string(results_.newAircraft.size()) + " AI aircraft";
        }
    });
}

// The files on disk are compiled as they are, edited or not, and always
// without the compiler's console.
void CGenTraffic::OnCompileOnly() {
    runner_.Run(QStringLiteral("compiling"), [this] {
        if (runner_.OffThread([this] { return CompileOnly(folder_, *this).complete(); })) {
            compiledText_ = "Compiled the traffic text files";
        }
    });
}

// The flights window reads the results: the window must not close under it.
void CGenTraffic::OnAircraftOpened(int row) {
    runner_.Run({}, [this, row] {
        const std::string title = row >= 0 ? aircraft_->Cell(row, 0) : std::string();
        std::unique_ptr<CFlightsByAcDlg> flights;
        ProcedureRunner::ShowBusyWhile([&] {
            flights = std::make_unique<CFlightsByAcDlg>(
                records_.airportDirectory, title, results_.newPlanLines, results_.planOutcomes,
                results_.newAircraft, this);
        });
        flights->exec();
    });
}

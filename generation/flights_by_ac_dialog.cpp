/*
 * Shows the plans of one aircraft as a filterable list of origin, destination and outcome. The
 * rows are worked out once, in the constructor, by ListFlightsOfAircraft(), and the dialog keeps
 * no reference to the containers it was given.
 */
#include "generation/flights_by_ac_dialog.h"

#include "generation/flights_by_aircraft.h"
#include "ui/dialog_units.h"
#include "ui/qt_message_presenter.h"
#include "ui/report_view.h"
#include "ui_flights_by_ac_dialog.h"

CFlightsByAcDlg::CFlightsByAcDlg(const AirportDirectory& directory, const std::string& title,
                                 const std::vector<std::string>& newPlanLines,
                                 const std::vector<FlightOutcome>& planOutcomes,
                                 const std::map<std::string, NewAircraft>& newAircraft,
                                 QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::CFlightsByAcDlg>()) {
    ui_->setupUi(this);
    flights_ = new ByteRowModel(
        {QStringLiteral("From"), QStringLiteral("To"), QStringLiteral("Outcome")}, this);
    ReportProxyModel* shown = SetUpReportView(*ui_->flightsList, *flights_);
    AddFilterBox(*ui_->flightsList, *shown, "flightsFilter");
    setWindowTitle(QStringLiteral("Flights performed by ") + ToDisplayText(title));
    std::vector<std::vector<std::string>> rows;
    for (FlightRow& row :
         ListFlightsOfAircraft(title, newPlanLines, planOutcomes, newAircraft, directory)) {
        // The cells must follow the order of the headings given to the model above.
        rows.push_back({std::move(row.from), std::move(row.to), std::move(row.outcome)});
    }
    flights_->SetRows(std::move(rows));
    connect(ui_->close, &QPushButton::clicked, this, &QDialog::accept);
    OpenAtDialogUnits(*this, 396, 145, true);
    // The airports share what the outcome leaves.
    KeepColumnProportions(*ui_->flightsList, ContentWidths(*ui_->flightsList, {0, 1}));
}

// Defined here, where the generated header makes Ui::CFlightsByAcDlg complete; unique_ptr cannot
// delete the type from its forward declaration alone.
CFlightsByAcDlg::~CFlightsByAcDlg() = default;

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
    ui_->flightsList->setModel(flights_);
    SetUpReportView(*ui_->flightsList);
    setWindowTitle(QStringLiteral("Flights performed by ") + ToDisplayText(title));
    std::vector<std::vector<std::string>> rows;
    for (FlightRow& row :
         ListFlightsOfAircraft(title, newPlanLines, planOutcomes, newAircraft, directory)) {
        rows.push_back({std::move(row.from), std::move(row.to), std::move(row.outcome)});
    }
    flights_->SetRows(std::move(rows));
    connect(ui_->close, &QPushButton::clicked, this, &QDialog::accept);
    OpenAtDialogUnits(*this, 396, 145, true);
    // Two fifths for each airport, the outcome the rest.
    KeepColumnProportions(*ui_->flightsList, [](int width) {
        const int airport = width * 2 / 5;
        return QList<int>{airport, airport, width - 2 * airport};
    });
}

CFlightsByAcDlg::~CFlightsByAcDlg() = default;

#include "generation/flights_by_ac_dialog.h"

#include "generation/flights_by_aircraft.h"
#include "ui/dialog_units.h"
#include "ui/qt_message_presenter.h"
#include "ui/report_view.h"
#include "ui_flights_by_ac_dialog.h"

CFlightsByAcDlg::CFlightsByAcDlg(const AirportDirectory& directory, const std::string& title,
                                 const std::vector<std::string>& newPlanLines,
                                 const std::map<std::string, NewAircraft>& newAircraft,
                                 QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::CFlightsByAcDlg>()) {
    ui_->setupUi(this);
    flights_ = new ByteRowModel({QStringLiteral("From"), QStringLiteral("To")}, this);
    ui_->flightsList->setModel(flights_);
    SetUpReportView(*ui_->flightsList);
    setWindowTitle(QStringLiteral("Flights performed by ") + ToDisplayText(title));
    std::vector<std::vector<std::string>> rows;
    for (FlightRow& row : ListFlightsOfAircraft(title, newPlanLines, newAircraft, directory)) {
        rows.push_back({std::move(row.from), std::move(row.to)});
    }
    flights_->SetRows(std::move(rows));
    connect(ui_->close, &QPushButton::clicked, this, &QDialog::accept);
    OpenAtDialogUnits(*this, 396, 145, true);
    KeepColumnProportions(*ui_->flightsList, [](int width) {
        return QList<int>{width / 2, width / 2};
    });
}

CFlightsByAcDlg::~CFlightsByAcDlg() = default;

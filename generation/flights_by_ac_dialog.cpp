#include "generation/flights_by_ac_dialog.h"

#include "app/dialog_support.h"
#include "generation/flights_by_aircraft.h"
#include "ui_flights_by_ac_dialog.h"

CFlightsByAcDlg::CFlightsByAcDlg(const CTrafficDatabase& database, const std::string& title,
                                 const std::vector<std::string>& newPlanLines,
                                 const std::map<std::string, NewAircraft>& newAircraft,
                                 QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::CFlightsByAcDlg>()) {
    ui_->setupUi(this);
    flights_ = new ByteRowModel({QStringLiteral("From"), QStringLiteral("To")}, this);
    ui_->id1025->setModel(flights_);
    SetUpReportView(*ui_->id1025);
    setWindowTitle(QStringLiteral("Flights performed by ") + ToDisplayText(title));
    std::vector<std::vector<std::string>> rows;
    for (FlightRow& row :
         ListFlightsOfAircraft(title, newPlanLines, newAircraft, database.airportDirectory())) {
        rows.push_back({std::move(row.from), std::move(row.to)});
    }
    flights_->SetRows(std::move(rows));
    connect(ui_->id1, &QPushButton::clicked, this, &QDialog::accept);
    NameControlsByNumber(*this);
    OpenAtDialogUnits(*this, 396, 145, true);
    KeepColumnProportions(*ui_->id1025, [](int width) { return QList<int>{width / 2, width / 2}; });
}

CFlightsByAcDlg::~CFlightsByAcDlg() = default;

#pragma once

#include <QDialog>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "airports/airport_directory.h"
#include "generation/coverage.h"
#include "traffic/traffic_records.h"

class ByteRowModel;

namespace Ui {
class CFlightsByAcDlg;
}

// The flights one aircraft of a generation will fly: for each of its plans,
// the airports of the first two legs and what the flight got.
class CFlightsByAcDlg : public QDialog {
    Q_OBJECT

  public:
    // `newPlanLines`, `planOutcomes` and `newAircraft` are the results of the
    // generation window, only read; the airports are named from `directory`.
    // An empty title lists nothing.
    CFlightsByAcDlg(const AirportDirectory& directory, const std::string& title,
                    const std::vector<std::string>& newPlanLines,
                    const std::vector<FlightOutcome>& planOutcomes,
                    const std::map<std::string, NewAircraft>& newAircraft, QWidget* parent);
    ~CFlightsByAcDlg() override;

  private:
    std::unique_ptr<Ui::CFlightsByAcDlg> ui_;
    ByteRowModel* flights_ = nullptr;
};

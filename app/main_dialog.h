#pragma once

#include <QDialog>

#include "core/traffic_database.h"

class QLabel;
class QPushButton;

// The main window: the four stages of the workflow and their status lines.
// It owns the run's one database and hands it to every stage it opens.
class CMainDialog : public QDialog {
    Q_OBJECT

  public:
    explicit CMainDialog(QWidget* parent = nullptr);

    CTrafficDatabase& database() { return database_; }

  private:
    void OnImportTraffic();
    void OnGenerate();

    CTrafficDatabase database_;
    QLabel* aircraftStatus_ = nullptr;
    QLabel* sceneryStatus_ = nullptr;
    QLabel* trafficStatus_ = nullptr;
};

#pragma once

#include <QDialog>

class QLabel;

// The main window: the four stages of the workflow and their status lines.
class CMainDialog : public QDialog {
    Q_OBJECT

public:
    explicit CMainDialog(QWidget* parent = nullptr);

private:
    QLabel* aircraftStatus_ = nullptr;
    QLabel* sceneryStatus_ = nullptr;
    QLabel* trafficStatus_ = nullptr;
};

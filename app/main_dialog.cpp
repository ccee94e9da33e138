#include "app/main_dialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel* AddStageGroup(QVBoxLayout* layout, const QString& title, const QString& objectName) {
    auto* group = new QGroupBox(title);
    auto* row = new QHBoxLayout(group);
    row->addWidget(new QLabel(QStringLiteral("Status")));
    auto* status = new QLabel(QStringLiteral("Not Imported"));
    status->setObjectName(objectName + QStringLiteral("Status"));
    row->addWidget(status, 1);
    auto* button = new QPushButton(QStringLiteral("Import..."));
    button->setObjectName(objectName + QStringLiteral("Import"));
    row->addWidget(button);
    layout->addWidget(group);
    return status;
}

}  // namespace

CMainDialog::CMainDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Velmora - version 0.6"));
    auto* layout = new QVBoxLayout(this);
    auto* description = new QLabel(QStringLiteral(
        "Velmora rebuilds the AI traffic of Flight Simulator 2002 so that every flight is flown "
        "by an aircraft you really installed, of the same category as before and of an airline "
        "of a country the flight visits."));
    description->setWordWrap(true);
    layout->addWidget(description);
    aircraftStatus_ = AddStageGroup(layout, QStringLiteral("Aircraft"), QStringLiteral("aircraft"));
    sceneryStatus_ = AddStageGroup(layout, QStringLiteral("Scenery"), QStringLiteral("scenery"));
    trafficStatus_ =
        AddStageGroup(layout, QStringLiteral("AI Traffic Plan"), QStringLiteral("traffic"));
    auto* bottom = new QHBoxLayout;
    auto* generate = new QPushButton(QStringLiteral("Generate new plans..."));
    generate->setObjectName(QStringLiteral("generate"));
    bottom->addWidget(generate);
    bottom->addStretch(1);
    auto* close = new QPushButton(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("close"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    bottom->addWidget(close);
    layout->addLayout(bottom);
}

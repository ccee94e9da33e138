#include "app/main_dialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/qt_message_presenter.h"

namespace {

struct StageGroup {
    QLabel* status;
    QPushButton* button;
};

StageGroup AddStageGroup(QVBoxLayout* layout, const QString& title, const QString& objectName) {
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
    return {status, button};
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
    aircraftStatus_ =
        AddStageGroup(layout, QStringLiteral("Aircraft"), QStringLiteral("aircraft")).status;
    sceneryStatus_ =
        AddStageGroup(layout, QStringLiteral("Scenery"), QStringLiteral("scenery")).status;
    const StageGroup traffic =
        AddStageGroup(layout, QStringLiteral("AI Traffic Plan"), QStringLiteral("traffic"));
    trafficStatus_ = traffic.status;
    connect(traffic.button, &QPushButton::clicked, this, &CMainDialog::OnImportTraffic);

    auto* bottom = new QHBoxLayout;
    auto* generate = new QPushButton(QStringLiteral("Generate new plans..."));
    generate->setObjectName(QStringLiteral("generate"));
    connect(generate, &QPushButton::clicked, this, &CMainDialog::OnGenerate);
    bottom->addWidget(generate);
    bottom->addStretch(1);
    auto* close = new QPushButton(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("close"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    bottom->addWidget(close);
    layout->addLayout(bottom);
}

// The readiness tests are asked anew at every press: a stage repeated in
// between may have emptied what the last answer relied on.
void CMainDialog::OnImportTraffic() {
    if (!database_.CanImportTraffic()) {
        ShowWindowMessage(this, kImportTrafficRefusal, kProductName, MessageIcon::Warning);
    }
}

void CMainDialog::OnGenerate() {
    if (!database_.CanGenerate()) {
        ShowWindowMessage(this, kGenerateRefusal, kProductName, MessageIcon::Warning);
    }
}

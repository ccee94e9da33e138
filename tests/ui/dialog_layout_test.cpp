#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QScreen>
#include <QtTest>
#include <functional>
#include <memory>

#include "aircraft/aircraft_dialog.h"
#include "airports/scenery_dialog.h"
#include "app/main_dialog.h"
#include "app/traffic_database.h"
#include "generation/flights_by_ac_dialog.h"
#include "generation/gen_traffic_dialog.h"
#include "generation/summary_dialog.h"
#include "tests/ui/ui_test_support.h"
#include "traffic/traffic_dialog.h"
#include "ui/dialog_support.h"

namespace {

// Why a control is cut, or empty when it shows all it holds.
QString WhyCut(const QWidget& control) {
    const QSize size = control.size();
    QSize needed;
    if (const auto* label = qobject_cast<const QLabel*>(&control)) {
        needed =
            label->wordWrap() ? QSize(0, label->heightForWidth(size.width())) : label->sizeHint();
    } else if (qobject_cast<const QAbstractButton*>(&control) ||
               qobject_cast<const QComboBox*>(&control)) {
        needed = control.sizeHint();
    } else if (qobject_cast<const QGroupBox*>(&control)) {
        needed = control.minimumSizeHint();
    } else {
        return {};
    }
    if (size.width() >= needed.width() && size.height() >= needed.height()) {
        return {};
    }
    return QStringLiteral("%1 is %2x%3, needs %4x%5")
        .arg(control.objectName())
        .arg(size.width())
        .arg(size.height())
        .arg(needed.width())
        .arg(needed.height());
}

// Every visible control shows all of its text, and no two controls side by
// side in the window or in one group overlap.
QStringList CutOrOverlapping(const QWidget& window) {
    QStringList faults;
    for (const QWidget* control : window.findChildren<QWidget*>()) {
        if (control->isVisible()) {
            if (const QString why = WhyCut(*control); !why.isEmpty()) {
                faults << why;
            }
        }
    }
    QList<const QWidget*> parents = {&window};
    for (const QGroupBox* group : window.findChildren<QGroupBox*>()) {
        parents << group;
    }
    for (const QWidget* parent : parents) {
        const QList<QWidget*> siblings = parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        for (int i = 0; i < siblings.size(); ++i) {
            for (int j = i + 1; j < siblings.size(); ++j) {
                if (siblings[i]->isVisible() && siblings[j]->isVisible() &&
                    siblings[i]->geometry().intersects(siblings[j]->geometry())) {
                    faults << siblings[i]->objectName() + QStringLiteral(" overlaps ") +
                                  siblings[j]->objectName();
                }
            }
        }
    }
    return faults;
}

// What every window is opened with: a little of everything it shows.
struct Fixture {
    Fixture() {
        database.airportDirectory().AddAirport("Europe", "United Kingdom", "England", "London",
                                               "London Heathrow", "EGLL");
        newAircraft = {{"AC#1", {"440", "Boeing 737-400 British Airways"}}};
        newPlanLines = {"AC#1,N1,100%,WEEK,IFR,0/06:00:00,0/07:10:00,230,F,1,EGLL"};
    }
    CTrafficDatabase database;
    ImageList images = LoadTreeImages();
    std::map<std::string, NewAircraft> newAircraft;
    std::vector<std::string> newPlanLines;
};

struct Window {
    const char* name;
    int widthUnits;
    int heightUnits;
    std::function<std::unique_ptr<QDialog>(Fixture&)> open;
};

const Window kWindows[] = {
    {"main", 320, 297, [](Fixture&) { return std::make_unique<CMainDialog>(); }},
    {"aircraft", 408, 287,
     [](Fixture& f) {
         auto window = std::make_unique<CAircraftDialog>(f.database.aircraftModels(),
                                                         f.database.categories(), nullptr);
         window->AddCategoryTreeNodes("Jet", "Boeing", "737-400");
         return window;
     }},
    {"scenery", 262, 263,
     [](Fixture& f) {
         auto window =
             std::make_unique<CSceneryDialog>(f.database.airportDirectory(), f.images, nullptr);
         window->FillDirectoryTree(f.database.airportDirectory());
         window->SetStatusBox("Import completed. 1 airports in 1 countries");
         return window;
     }},
    {"traffic", 264, 178,
     [](Fixture& f) {
         auto window =
             std::make_unique<CTraffic>(f.database.airportDirectory(), f.database.trafficAircraft(),
                                        f.database.flightPlans(), nullptr);
         window->SetAirportRows({{"EGLL", "London Heathrow", "United Kingdom", 12}});
         window->SetStatusBox("Loaded 120 AI aircraft, 2300 plans, 9000 legs");
         return window;
     }},
    {"generation", 329, 222,
     [](Fixture& f) {
         auto window = std::make_unique<CGenTraffic>(f.database.records(), nullptr);
         window->FillAircraftList({{"Boeing 737-400 British Airways", 1}});
         return window;
     }},
    {"summary", 440, 330,
     [](Fixture&) {
         CoverageSummary summary;
         summary.totals = {11144, 4761, 7095, 3};
         summary.categories = {{"Narrow-body Jet", {5860, 2346, 0, 3}}};
         summary.countries = {{"United States", 825}};
         summary.installNext = {{"Narrow-body Jet", "SPEEDBIRD", "United Kingdom", 130}};
         return std::make_unique<CSummaryDlg>(summary, nullptr);
     }},
    {"flights", 396, 145,
     [](Fixture& f) {
         return std::make_unique<CFlightsByAcDlg>(f.database.airportDirectory(),
                                                  "Boeing 737-400 British Airways", f.newPlanLines,
                                                  f.newAircraft, nullptr);
     }},
};

}  // namespace

class DialogLayoutTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { defaultFont_ = QApplication::font(); }
    void cleanup() { QApplication::setFont(defaultFont_); }

    void windowsOpenAtTheirSizeWithNothingCut_data() {
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("pointSize");
        for (int i = 0; i < int(std::size(kWindows)); ++i) {
            for (int pointSize : {0, 16}) {
                QTest::addRow("%s at %s", kWindows[i].name,
                              pointSize ? "16 points" : "the default font")
                    << i << pointSize;
            }
        }
    }
    void windowsOpenAtTheirSizeWithNothingCut() {
        QFETCH(int, window);
        QFETCH(int, pointSize);
        if (pointSize) {
            QFont font = defaultFont_;
            font.setPointSize(pointSize);
            QApplication::setFont(font);
        }
        Fixture fixture;
        const std::unique_ptr<QDialog> dialog = kWindows[window].open(fixture);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        // On a screen too small for a large font the window takes the whole
        // screen, and its lists and trees give up the room.
        const QSize units = DialogUnitsToPixels(dialog->font(), kWindows[window].widthUnits,
                                                kWindows[window].heightUnits)
                                .boundedTo(dialog->screen()->availableSize());
        QVERIFY2(dialog->width() >= units.width() && dialog->height() >= units.height(),
                 qPrintable(QStringLiteral("%1x%2").arg(dialog->width()).arg(dialog->height())));
        if (!pointSize) {
            QVERIFY(dialog->width() <= 1366 && dialog->height() <= 768);
        }
        QCOMPARE(CutOrOverlapping(*dialog).join(QStringLiteral("; ")), QString());
    }

    void aboutBoxShowsAllItsText() {
        CMainDialog main;
        QStringList faults = {QStringLiteral("not opened")};
        ui_testing::RunWithModal([&] { main.OnSysCommand(CMainDialog::kAboutCommand); },
                                 [&](QDialog& about) { faults = CutOrOverlapping(about); });
        QCOMPARE(faults, QStringList());
    }

  private:
    QFont defaultFont_;
};

QTEST_MAIN(DialogLayoutTest)
#include "dialog_layout_test.moc"

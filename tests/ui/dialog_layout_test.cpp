#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTreeView>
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
#include "ui/dialog_units.h"
#include "ui/program_resources.h"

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

// Whether `control` is inside a scrolling area of `window`, where it may
// lie beyond what is shown.
bool Scrolled(const QWidget& control, const QWidget& window) {
    for (const QWidget* up = control.parentWidget(); up && up != &window; up = up->parentWidget()) {
        if (qobject_cast<const QAbstractScrollArea*>(up)) {
            return true;
        }
    }
    return false;
}

// Every visible control shows all of its text within the window, and no two
// controls side by side in the window or in one group overlap.
QStringList CutOrOverlapping(const QWidget& window) {
    QStringList faults;
    for (const QWidget* control : window.findChildren<QWidget*>()) {
        if (control->isVisible()) {
            if (const QString why = WhyCut(*control); !why.isEmpty()) {
                faults << why;
            }
            const QRect place(control->mapTo(&window, QPoint(0, 0)), control->size());
            if (!Scrolled(*control, window) && !window.rect().contains(place)) {
                faults << control->objectName() + QStringLiteral(" lies outside the window");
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

// A summary with every list full: twenty suggestions, the most a run gives.
CoverageSummary BusySummary() {
    CoverageSummary summary;
    summary.totals = {11144, 4761, 7095, 3};
    summary.categories = {{"Narrow-body Jet", {5860, 2346, 0, 3}}};
    summary.countries = {{"United States", 825}};
    for (int i = 0; i < 20; ++i) {
        summary.installNext.push_back({"Narrow-body Jet",
                                       "United Kingdom",
                                       1300 - i,
                                       42,
                                       {"BRITANNIA", "EASY", "SPEEDBIRD"}});
    }
    summary.airports = {{"EGLL", {120, 30, 0, 2}}};
    return summary;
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

// The column widths of a list for the inner width of its rows area.
using ColumnRule = std::function<QList<int>(int width)>;

QList<int> Shares(int width, int columns) {
    return QList<int>(columns, width / columns - 1);
}

struct Window {
    const char* name;
    int widthUnits;
    int heightUnits;
    std::function<std::unique_ptr<QDialog>(Fixture&)> open;
    // The window's list and how it shares its width, where it has one.
    const char* list = nullptr;
    ColumnRule columns = {};
};

const Window kWindows[] = {
    {"main", 320, 297,
     [](Fixture&) { return std::make_unique<CMainDialog>(ui_testing::kNoStageFolder); }},
    {"aircraft", 408, 287,
     [](Fixture& f) {
         auto window =
             std::make_unique<CAircraftDialog>(f.database.aircraftModels(), f.database.categories(),
                                               ui_testing::kNoStageFolder, nullptr);
         AircraftModel model;
         model.category = "Jet";
         model.variations["Boeing 737-400"].uiManufacturer = "Boeing";
         model.variations["Boeing 737-400"].uiType = "737-400";
         f.database.aircraftModels() = {model};
         window->AddCatalogueToTree();
         return window;
     },
     "list", [](int width) { return Shares(width, 5); }},
    {"scenery", 262, 263,
     [](Fixture& f) {
         auto window = std::make_unique<CSceneryDialog>(f.database.airportDirectory(), f.images,
                                                        ui_testing::kNoStageFolder, nullptr);
         window->FillDirectoryTree();
         window->Progress("Import completed. 1 airports in 1 countries");
         return window;
     }},
    {"traffic", 264, 178,
     [](Fixture& f) {
         auto window =
             std::make_unique<CTraffic>(f.database.airportDirectory(), f.database.trafficAircraft(),
                                        f.database.flightPlans(), nullptr);
         f.database.flightPlans() = {{"AC#1,N1", "AC#1", std::vector<FlightLeg>(12, {"EGLL"})}};
         window->ListAirports();
         window->Progress("Loaded 120 AI aircraft, 2300 plans, 9000 legs");
         return window;
     },
     "airportList", [](int width) { return Shares(width, 3); }},
    {"generation", 329, 222,
     [](Fixture& f) {
         auto window = std::make_unique<CGenTraffic>(f.database.records(),
                                                     ui_testing::kNoStageFolder, nullptr);
         window->flightCounts() = {{"Boeing 737-400 British Airways", 1}};
         window->ShowResults();
         return window;
     },
     "aircraftList",
     [](int width) {
         return QList<int>{static_cast<int>(width * 0.8), static_cast<int>(width * 0.2)};
     }},
    {"summary", 600, 340,
     [](Fixture&) { return std::make_unique<CSummaryDlg>(BusySummary(), nullptr); }},
    {"flights", 396, 145,
     [](Fixture& f) {
         return std::make_unique<CFlightsByAcDlg>(
             f.database.airportDirectory(), "Boeing 737-400 British Airways", f.newPlanLines,
             std::vector<FlightOutcome>{FlightOutcome::GeneralAviation}, f.newAircraft, nullptr);
     },
     "flightsList",
     [](int width) {
         return QList<int>{width * 2 / 5, width * 2 / 5, width - 2 * (width * 2 / 5)};
     }},
};

}  // namespace

class DialogLayoutTest : public QObject {
    Q_OBJECT

  private slots:
    void init() { ui_testing::ForgetSettings(); }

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
        // The window opens at its size where the screen has room for it and
        // its frame; never larger than the screen's free area, where its
        // lists and trees give up room and its long texts scroll.
        const QSize units = DialogUnitsToPixels(dialog->font(), kWindows[window].widthUnits,
                                                kWindows[window].heightUnits);
        const QSize available = dialog->screen()->availableSize();
        const int frame = 3 * QFontMetrics(dialog->font()).height();
        const QString size = QStringLiteral("%1x%2 on %3x%4")
                                 .arg(dialog->width())
                                 .arg(dialog->height())
                                 .arg(available.width())
                                 .arg(available.height());
        QVERIFY2(dialog->frameGeometry().width() <= available.width() &&
                     dialog->frameGeometry().height() <= available.height(),
                 qPrintable(size));
        QVERIFY2(dialog->width() >= std::min(units.width(), available.width() - frame) &&
                     dialog->height() >= std::min(units.height(), available.height() - frame),
                 qPrintable(size));
        if (!pointSize) {
            QVERIFY2(dialog->width() <= 1366 && dialog->height() <= 768, qPrintable(size));
        }
        // Texts scroll only in a window the screen holds no taller.
        if (dialog->height() < available.height() - frame) {
            for (const QScrollArea* area : dialog->findChildren<QScrollArea*>()) {
                QVERIFY2(area->verticalScrollBar()->maximum() == 0, qPrintable(size));
            }
        }
        QCOMPARE(CutOrOverlapping(*dialog).join(QStringLiteral("; ")), QString());
    }

    // The columns share the list's width as they do at opening, at every
    // size of the window; once the user has dragged a column's edge, they
    // keep the user's proportions.
    void listColumnsKeepTheirShareAsTheWindowIsResized_data() {
        QTest::addColumn<int>("window");
        for (int i = 0; i < int(std::size(kWindows)); ++i) {
            if (kWindows[i].list) {
                QTest::addRow("%s", kWindows[i].name) << i;
            }
        }
    }
    void listColumnsKeepTheirShareAsTheWindowIsResized() {
        QFETCH(int, window);
        Fixture fixture;
        const std::unique_ptr<QDialog> dialog = kWindows[window].open(fixture);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        auto* list = &ui_testing::Find<QTreeView>(*dialog, kWindows[window].list);
        const auto widths = [list] {
            QList<int> shown;
            for (int column = 0; column < list->model()->columnCount(); ++column) {
                shown << list->columnWidth(column);
            }
            return shown;
        };
        const int opened = list->viewport()->width();
        QCOMPARE(widths(), kWindows[window].columns(opened));

        dialog->resize(dialog->size() + QSize(240, 60));
        QTRY_VERIFY(list->viewport()->width() > opened);
        QCOMPARE(widths(), kWindows[window].columns(list->viewport()->width()));

        list->header()->resizeSection(0, list->columnWidth(0) + 40);
        const QList<int> dragged = widths();
        const int draggedAt = list->viewport()->width();
        dialog->resize(dialog->size() - QSize(120, 0));
        QTRY_VERIFY(list->viewport()->width() < draggedAt);
        const int now = list->viewport()->width();
        for (int column = 0; column < dragged.size(); ++column) {
            QCOMPARE(widths()[column], static_cast<int>(double(dragged[column]) / draggedAt * now));
        }
    }

    // The suggestions are what a user acts on: a dozen of them show at
    // once, on a laptop's screen scaled to 150 % too.
    void summaryShowsADozenSuggestions() {
        CSummaryDlg dialog(BusySummary(), nullptr);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QTreeView& list = ui_testing::Find<QTreeView>(dialog, "installList");
        QVERIFY(list.isVisible());
        int shown = 0;
        for (int row = 0; row < list.model()->rowCount(); ++row) {
            shown += list.viewport()->rect().contains(list.visualRect(list.model()->index(row, 0)));
        }
        QVERIFY2(shown >= 12, qPrintable(QStringLiteral("%1 rows shown in %2x%3")
                                             .arg(shown)
                                             .arg(dialog.width())
                                             .arg(dialog.height())));
    }

    void aboutBoxShowsAllItsText() {
        CMainDialog main(ui_testing::kNoStageFolder);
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

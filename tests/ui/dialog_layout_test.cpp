/*
 * Opens each window of the program with sample data and checks its layout and its lists. The table
 * kWindows holds an opener for each window with the size and list behaviour expected of it, and
 * the data-driven tests walk it by index. Each of them builds a new Fixture, hands it to the
 * opener, shows the dialog and waits until it is exposed before measuring, since visibility and
 * geometry mean nothing earlier. CutOrOverlapping turns the geometry of a shown window into a list
 * of faults in words, so that a failure says which control is wrong. The application font is the
 * one state shared between tests, and it is put back after each.
 */
#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTreeView>
#include <QTreeWidget>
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
        // A wrapped label may have any width, so 0 is asked for there, and only the height its
        // text needs at the present width counts. An unwrapped label must have its full size hint.
        needed =
            label->wordWrap() ? QSize(0, label->heightForWidth(size.width())) : label->sizeHint();
    } else if (qobject_cast<const QAbstractButton*>(&control) ||
               qobject_cast<const QComboBox*>(&control)) {
        needed = control.sizeHint();
    } else if (qobject_cast<const QGroupBox*>(&control)) {
        // The size hint of a group box is more than it needs; the minimum hint is the least that
        // holds its title and its layout.
        needed = control.minimumSizeHint();
    } else {
        // Other kinds, such as lists and line edits, are not judged here. The empty text means the
        // same as for a control that is large enough.
        return {};
    }
    // Both directions must suffice. A button of 80x24 whose hint is 95x24 fails on its width and
    // is reported as "80x24, needs 95x24".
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
    // The walk starts at the parent, so a scrolling area does not count as scrolled itself and
    // must still lie within the window. What it holds, its viewport included, does count.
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
    // The search goes through all levels. A widget is visible only when its window is shown, so on
    // a window not yet shown this would find no faults at all.
    for (const QWidget* control : window.findChildren<QWidget*>()) {
        if (control->isVisible()) {
            if (const QString why = WhyCut(*control); !why.isEmpty()) {
                faults << why;
            }
            // The geometry of a nested control is relative to its parent, so its corner is mapped
            // to the window before the two rectangles are compared. Controls that scroll are
            // excused from this check but not from WhyCut above.
            const QRect place(control->mapTo(&window, QPoint(0, 0)), control->size());
            if (!Scrolled(*control, window) && !window.rect().contains(place)) {
                faults << control->objectName() + QStringLiteral(" lies outside the window");
            }
        }
    }
    // Overlaps are looked for among the direct children of one parent at a time: their geometries
    // share one coordinate system, and a control is not compared with the parent it naturally
    // covers. Group boxes are added at whatever depth they lie.
    QList<const QWidget*> parents = {&window};
    for (const QGroupBox* group : window.findChildren<QGroupBox*>()) {
        parents << group;
    }
    for (const QWidget* parent : parents) {
        const QList<QWidget*> siblings = parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        for (int i = 0; i < siblings.size(); ++i) {
            for (int j = i + 1; j < siblings.size(); ++j) {
                // Controls that merely touch do not intersect: one at x 0 with a width of 10 ends
                // at pixel 9, and its neighbour may start at 10. Hidden controls may share a place
                // with others.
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
    // Only the count differs between the suggestions, running from 1300 down to 1281. The sorting
    // test therefore finds two orders for a column that shows it and a single one where all the
    // rows read the same.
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

// What every window is opened with: a little of everything it shows, and
// lists of three rows whose order differs by every column, counts among
// them that sort otherwise as text (9, 12, 100).
struct Fixture {
    Fixture() {
        AirportDirectory& airports = database.airportDirectory();
        airports.AddAirport("Europe", "United Kingdom", "England", "London", "London Heathrow",
                            "EGLL");
        airports.AddAirport("Europe", "United Kingdom", "England", "London", "London Gatwick",
                            "EGKK");
        airports.AddAirport("Europe", "Netherlands", "Default", "Amsterdam", "Schiphol", "EHAM");
        newAircraft = {{"AC#1", {"440", "Boeing 737-400 British Airways"}}};
        // Each plan names two of the three airports. EGKK, London Gatwick, is in the second and
        // third, which is why the filter "gatwick" of the flights window is expected to leave 2
        // rows.
        newPlanLines = {
            "AC#1,N1,100%,WEEK,IFR,0/06:00:00,0/07:10:00,230,F,1,EGLL,0/08:00:00,0/09:10:00,230,"
            "F,2,EHAM",
            "AC#1,N2,100%,WEEK,IFR,0/06:00:00,0/07:10:00,230,F,1,EHAM,0/08:00:00,0/09:10:00,230,"
            "F,2,EGKK",
            "AC#1,N3,100%,WEEK,IFR,0/06:00:00,0/07:10:00,230,F,1,EGKK,0/08:00:00,0/09:10:00,230,"
            "F,2,EGLL",
        };
        // As many outcomes as there are plan lines, all different, so that sorting by them can be
        // told from not sorting.
        outcomes = {FlightOutcome::National, FlightOutcome::GeneralAviation,
                    FlightOutcome::Worldwide};
        AircraftModel model;
        model.category = "Jet";
        // The lambda fills the model by reference, and the model is copied into the catalogue only
        // after the last call; an entry added later would not get there. Titles are the keys, so
        // they must differ.
        const auto add = [&model](const char* title, const char* airline, const char* id,
                                  const char* variation, const char* location) {
            AircraftEntry entry;
            entry.title = title;
            entry.atcAirline = airline;
            entry.atcId = id;
            entry.uiManufacturer = "Boeing";
            entry.uiType = "737-400";
            entry.uiVariation = variation;
            entry.location = location;
            model.variations.emplace(title, entry);
        };
        // The identifiers G-DOCB and G-EZYA hold "g-" and PH-BDA does not, which gives the 2
        // matches of the aircraft window's filter. The folders a, b and c run in another order
        // than the titles.
        add("Boeing 737-400 KLM", "KLM", "PH-BDA", "Royal Dutch", "C:\\fs\\b\\aircraft.cfg");
        add("Boeing 737-400 British Airways", "SPEEDBIRD", "G-DOCB", "British Airways",
            "C:\\fs\\c\\aircraft.cfg");
        add("Boeing 737-400 easyJet", "EASY", "G-EZYA", "easyJet", "C:\\fs\\a\\aircraft.cfg");
        catalogue = {model};
    }
    // The tests declare the fixture before the dialog, so the dialog is destroyed first and
    // whatever it took from the database is still there until then.
    CTrafficDatabase database;
    ImageList images = LoadTreeImages();
    std::map<std::string, NewAircraft> newAircraft;
    std::vector<std::string> newPlanLines;
    std::vector<FlightOutcome> outcomes;
    std::vector<AircraftModel> catalogue;
};

// One window to test: its opener, the size it should open at in dialog units, and what to expect
// of its list. Without a list the window is left out of the list tests, and without a filter those
// tests skip their filter steps.
struct Window {
    const char* name;
    int widthUnits;
    int heightUnits;
    std::function<std::unique_ptr<QDialog>(Fixture&)> open;
    // The window's list, its columns that take the room left, its filter
    // box, and a filter with the rows it leaves.
    const char* list = nullptr;
    // Column numbers counted from 0. These columns need room only for their headings, while the
    // others must also show their contents once the window is wide enough.
    QList<int> wide = {};
    const char* filter = nullptr;
    QString needle = {};
    int matches = 0;
    // Whether the wide columns get at least their headings' widths.
    bool wideHeadingsShown = true;
};

// The entries are filled by position, so a field can be set only when all before it are given. The
// summary window has no filter, but spells out the empty values to reach its last field, which
// frees its wide column from having to show its heading.
const Window kWindows[] = {
    {"main", 320, 297,
     [](Fixture&) { return std::make_unique<CMainDialog>(ui_testing::kNoStageFolder); }},
    {"aircraft",
     408,
     287,
     [](Fixture& f) {
         auto window =
             std::make_unique<CAircraftDialog>(f.database.aircraftModels(), f.database.categories(),
                                               ui_testing::kNoStageFolder, nullptr);
         // The order matters: the catalogue is put in the database before the tree is built from
         // it, and the tree is built before an item is picked. The item sits three levels down,
         // and with a level absent the calls would go through a null pointer.
         f.database.aircraftModels() = f.catalogue;
         window->AddCatalogueToTree();
         auto& tree = ui_testing::Find<QTreeWidget>(*window, "tree");
         tree.setCurrentItem(tree.topLevelItem(0)->child(0)->child(0));
         return window;
     },
     "list",
     {3, 4},
     "listFilter",
     QStringLiteral("g-"),
     2},
    {"scenery", 262, 263,
     [](Fixture& f) {
         auto window = std::make_unique<CSceneryDialog>(f.database.airportDirectory(), f.images,
                                                        ui_testing::kNoStageFolder, nullptr);
         window->FillDirectoryTree();
         window->Progress("Import completed. 3 airports in 2 countries");
         return window;
     }},
    {"traffic",
     264,
     178,
     [](Fixture& f) {
         auto window = std::make_unique<CTraffic>(
             f.database.airportDirectory(), f.database.trafficAircraft(), f.database.flightPlans(),
             ui_testing::kNoStageFolder, nullptr);
         // The airports get 12, 9 and 100 legs, each plan repeating a single airport. As text
         // these would sort 100, 12, 9, as numbers 9, 12, 100. EGLL and EGKK are in London and
         // EHAM is not, hence the 2 matches for "london".
         f.database.flightPlans() = {
             {"AC#1,N1", "AC#1", std::vector<FlightLeg>(12, {"EGLL"})},
             {"AC#1,N2", "AC#1", std::vector<FlightLeg>(9, {"EHAM"})},
             {"AC#1,N3", "AC#1", std::vector<FlightLeg>(100, {"EGKK"})},
         };
         window->ListAirports(
             AirportRowsOf(f.database.flightPlans(), f.database.airportDirectory()));
         window->Progress("Loaded 120 AI aircraft, 2300 plans, 9000 legs");
         return window;
     },
     "airportList",
     {0},
     "airportFilter",
     QStringLiteral("london"),
     2},
    {"generation",
     329,
     222,
     [](Fixture& f) {
         auto window = std::make_unique<CGenTraffic>(f.database.records(),
                                                     ui_testing::kNoStageFolder, nullptr);
         // The counts have to be in place before ShowResults is called. They are again 12, 9 and
         // 100, to tell sorting by number from sorting by text.
         window->flightCounts() = {{"Boeing 737-400 British Airways", 12},
                                   {"Airbus A320 Lufthansa", 9},
                                   {"Boeing 737-800 KLM", 100}};
         window->ShowResults();
         return window;
     },
     "aircraftList",
     {0}},
    {"summary",
     600,
     340,
     [](Fixture&) { return std::make_unique<CSummaryDlg>(BusySummary(), nullptr); },
     "installList",
     {3},
     nullptr,
     {},
     0,
     false},
    {"flights",
     396,
     145,
     [](Fixture& f) {
         return std::make_unique<CFlightsByAcDlg>(f.database.airportDirectory(),
                                                  "Boeing 737-400 British Airways", f.newPlanLines,
                                                  f.outcomes, f.newAircraft, nullptr);
     },
     "flightsList",
     {0, 1},
     "flightsFilter",
     QStringLiteral("gatwick"),
     2},
};

// The rows of a list in the order shown, as their shown texts.
QStringList ShownRows(const QTreeView& list) {
    return ui_testing::Rows(list);
}

// Whether `a` may stand before `b` in a list sorted ascending by `column`:
// by what the cell sorts by where it says, else by its text.
bool InOrder(const QModelIndex& a, const QModelIndex& b) {
    // The sort role is used only when both cells have it. Only a clear "greater" breaks the order,
    // so equal values may stand either way round, which lets the same function check descending
    // lists with its arguments swapped.
    const QVariant left = a.data(ReportProxyModel::kSortRole);
    const QVariant right = b.data(ReportProxyModel::kSortRole);
    if (left.isValid() && right.isValid()) {
        return QVariant::compare(left, right) != QPartialOrdering::Greater;
    }
    return QString::compare(a.data().toString(), b.data().toString(), Qt::CaseInsensitive) <= 0;
}

void ClickHeading(QTreeView& list, int column) {
    QHeaderView* header = list.header();
    // The click goes to the middle of the heading, away from the edges where a press would start
    // resizing the column. A section that begins at 100 and is 60 wide is clicked at 130.
    QTest::mouseClick(
        header->viewport(), Qt::LeftButton, {},
        QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
               header->height() / 2));
}

}  // namespace

class DialogLayoutTest : public QObject {
    Q_OBJECT

  private slots:
    void init() { ui_testing::ForgetSettings(); }

    // Runs once before the first test, so the font is taken before a test changes it.
    void initTestCase() { defaultFont_ = QApplication::font(); }
    // Runs after each row of test data, failed ones too, so the large font of one row does not
    // reach the next.
    void cleanup() { QApplication::setFont(defaultFont_); }

    void windowsOpenAtTheirSizeWithNothingCut_data() {
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("pointSize");
        for (int i = 0; i < int(std::size(kWindows)); ++i) {
            // The size 0 stands for leaving the font alone; every window is opened with both.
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
        // The font is set before the window is made, because the expected size is worked out from
        // the dialog's font.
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
        // An allowance for the window's frame and title bar, taken as three lines of text: 48
        // pixels for lines of 16.
        const int frame = 3 * QFontMetrics(dialog->font()).height();
        const QString size = QStringLiteral("%1x%2 on %3x%4")
                                 .arg(dialog->width())
                                 .arg(dialog->height())
                                 .arg(available.width())
                                 .arg(available.height());
        QVERIFY2(dialog->frameGeometry().width() <= available.width() &&
                     dialog->frameGeometry().height() <= available.height(),
                 qPrintable(size));
        // With 768 pixels free and an allowance of 48, a window meant to be 900 high must reach
        // only 720, while one meant to be 500 high must reach all 500.
        QVERIFY2(dialog->width() >= std::min(units.width(), available.width() - frame) &&
                     dialog->height() >= std::min(units.height(), available.height() - frame),
                 qPrintable(size));
        if (!pointSize) {
            QVERIFY2(dialog->width() <= 1366 && dialog->height() <= 768, qPrintable(size));
        }
        // Texts scroll only in a window the screen holds no taller.
        if (dialog->height() < available.height() - frame) {
            // A scroll bar whose maximum is 0 has nothing to scroll, so the area shows its whole
            // content.
            for (const QScrollArea* area : dialog->findChildren<QScrollArea*>()) {
                QVERIFY2(area->verticalScrollBar()->maximum() == 0, qPrintable(size));
            }
        }
        // The faults are joined and compared as text, so a failure prints them all at once.
        QCOMPARE(CutOrOverlapping(*dialog).join(QStringLiteral("; ")), QString());
    }

    // Serves both list tests, whose own data slots call it. The rows keep the index into kWindows,
    // which has gaps where a window without a list was passed over.
    void lists_data() {
        QTest::addColumn<int>("window");
        for (int i = 0; i < int(std::size(kWindows)); ++i) {
            if (kWindows[i].list) {
                QTest::addRow("%s", kWindows[i].name) << i;
            }
        }
    }

    // The columns start as wide as what they hold, the short ones at least
    // as wide as their headings, and whole once the window is widened, and
    // fill the list's width without a horizontal scroll bar at every size of
    // the window; once the user has dragged a column's
    // edge, they keep the user's proportions, sorted and filtered too.
    void listColumnsShowTheirContentAndKeepTheUsersShares_data() { lists_data(); }
    void listColumnsShowTheirContentAndKeepTheUsersShares() {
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
        const auto checkFits = [&](bool contentShown) {
            // QTreeView makes sizeHintForColumn protected, while the base class has it public, so
            // it is called through a reference to the base.
            const QAbstractItemView& view = *list;
            const int width = list->viewport()->width();
            int total = 0;
            for (int column = 0; column < list->model()->columnCount(); ++column) {
                total += list->columnWidth(column);
                const bool wide = kWindows[window].wide.contains(column);
                // For a short column with a heading of 60 and contents of 90, 60 is enough when
                // the window opens and 90 is needed after widening. A wide column needs its
                // heading's width in both cases, or nothing if the table says so.
                const int needs = wide           ? (kWindows[window].wideHeadingsShown
                                                        ? list->header()->sectionSizeHint(column)
                                                        : 0)
                                  : contentShown ? std::max(view.sizeHintForColumn(column),
                                                            list->header()->sectionSizeHint(column))
                                                 : list->header()->sectionSizeHint(column);
                QVERIFY2(list->columnWidth(column) >= needs,
                         qPrintable(QStringLiteral("column %1 is %2 of %3, needs %4")
                                        .arg(column)
                                        .arg(list->columnWidth(column))
                                        .arg(width)
                                        .arg(needs)));
            }
            // Rounding each column down can lose up to a pixel per column, and one more is
            // allowed: four columns in 400 pixels must add up to between 395 and 400. More than
            // the viewport's width would call for a horizontal scroll bar.
            QVERIFY2(total <= width && total >= width - list->model()->columnCount() - 1,
                     qPrintable(QStringLiteral("columns %1 in %2").arg(total).arg(width)));
        };
        checkFits(false);
        const int opened = list->viewport()->width();
        dialog->resize(dialog->size() + QSize(240, 60));
        // The layout may follow the resize only later, so the test waits until the list has really
        // grown before it measures again.
        QTRY_VERIFY(list->viewport()->width() > opened);
        checkFits(true);

        // Resizing the section in code stands for the user's drag. The widths and the viewport's
        // width are read only afterwards, as together they are the proportions to be kept.
        list->header()->resizeSection(0, list->columnWidth(0) + 40);
        const QList<int> dragged = widths();
        const int draggedAt = list->viewport()->width();
        dialog->resize(dialog->size() - QSize(120, 0));
        QTRY_VERIFY(list->viewport()->width() < draggedAt);
        const int now = list->viewport()->width();
        const auto kept = [&] {
            for (int column = 0; column < dragged.size(); ++column) {
                // The comparison is exact, so the sum has to round as the list does: 133 of 800
                // pixels becomes 113 of 680, cut from 113.05. The division is done in floating
                // point, since whole numbers would give 0.
                QCOMPARE(widths()[column],
                         static_cast<int>(double(dragged[column]) / draggedAt * now));
            }
        };
        kept();
        ClickHeading(*list, 1);
        kept();
        if (kWindows[window].filter) {
            ui_testing::Find<QLineEdit>(*dialog, kWindows[window].filter)
                .setText(kWindows[window].needle);
            kept();
        }
    }

    // A click on a heading sorts by its column, numbers as numbers; the
    // second the other way; the third brings back the order the rows came
    // in. The filter box leaves the rows that hold its text, in that order.
    void listsSortByEachColumnAndFilter_data() { lists_data(); }
    void listsSortByEachColumnAndFilter() {
        QFETCH(int, window);
        Fixture fixture;
        const std::unique_ptr<QDialog> dialog = kWindows[window].open(fixture);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        auto& list = ui_testing::Find<QTreeView>(*dialog, kWindows[window].list);
        const QAbstractItemModel& rows = *list.model();
        const QStringList given = ShownRows(list);
        QVERIFY(given.size() >= 3);
        for (int column = 0; column < rows.columnCount(); ++column) {
            QSet<QString> orders;
            for (int click = 0; click < 2; ++click) {
                ClickHeading(list, column);
                // The direction is read from the heading, so the test does not depend on which way
                // the first click sorts.
                const bool ascending = list.header()->sortIndicatorOrder() == Qt::AscendingOrder;
                QCOMPARE(list.header()->sortIndicatorSection(), column);
                // Checking neighbours is enough, since a list with each adjacent pair in order is
                // in order as a whole.
                for (int row = 1; row < rows.rowCount(); ++row) {
                    const QModelIndex before = rows.index(row - 1, column);
                    const QModelIndex after = rows.index(row, column);
                    QVERIFY2(
                        ascending ? InOrder(before, after) : InOrder(after, before),
                        qPrintable(QStringLiteral("column %1: %2 before %3")
                                       .arg(column)
                                       .arg(before.data().toString(), after.data().toString())));
                }
                orders << ShownRows(list).join(QLatin1Char('/'));
            }
            QSet<QString> values;
            for (int row = 0; row < rows.rowCount(); ++row) {
                values << rows.index(row, column).data().toString();
            }
            // Two clicks must give two different orders of whole rows. Where all the cells of a
            // column read the same, both clicks must leave the rows alike, so rows with equal
            // values may not change places.
            QCOMPARE(orders.size(), values.size() > 1 ? 2 : 1);
            // This third click also clears the sorting before the next column is tried, and after
            // the last column it leaves the rows unsorted for the filter below.
            ClickHeading(list, column);
            QCOMPARE(ShownRows(list), given);
        }
        if (!kWindows[window].filter) {
            return;
        }
        auto& filter = ui_testing::Find<QLineEdit>(*dialog, kWindows[window].filter);
        QTest::keyClicks(&filter, kWindows[window].needle);
        // The model here is the one the list shows, so its row count is what the filter has left.
        QCOMPARE(rows.rowCount(), kWindows[window].matches);
        for (const QString& row : ShownRows(list)) {
            QVERIFY2(row.contains(kWindows[window].needle, Qt::CaseInsensitive), qPrintable(row));
        }
        filter.clear();
        QCOMPARE(ShownRows(list), given);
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
            // A row counts only when its first cell lies wholly inside the viewport, so one cut
            // off at the lower edge adds nothing.
            shown += list.viewport()->rect().contains(list.visualRect(list.model()->index(row, 0)));
        }
        QVERIFY2(shown >= 12, qPrintable(QStringLiteral("%1 rows shown in %2x%3")
                                             .arg(shown)
                                             .arg(dialog.width())
                                             .arg(dialog.height())));
    }

    void aboutBoxShowsAllItsText() {
        CMainDialog main(ui_testing::kNoStageFolder);
        // The list starts out with a fault, which is replaced only when the box has opened and
        // been examined. A box that never appears therefore fails the test.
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

/*
 * Builds the program's windows in one process and checks the texts a user reads in them: spelling,
 * Alt keys, tooltips and the way counts are written. The Windows struct creates them over one
 * traffic database, and all() hands them to helpers that collect either the texts found or the
 * faults found, so a test compares against an empty list or string. In the spelling test a
 * MessageRecorder takes the place of the message boxes, while the About box is really opened and
 * is read by RunWithModal before it closes. The locale test changes the default locale before it
 * builds its windows, and they are gone again before the former locale returns.
 */
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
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
#include "generation/save_and_compile.h"
#include "generation/summary_dialog.h"
#include "tests/ui/ui_test_support.h"
#include "traffic/traffic_dialog.h"
#include "ui/console_dialog.h"
#include "ui/qt_message_presenter.h"

using ui_testing::Find;

namespace {

// The misspellings the windows once showed, and the names nobody using
// Velmora has heard of.
const char* const kMisspellings[] = {
    "\\byout\\b",   "occurenses", "actully",  "\\bvew\\b",  "cheboxes", "Facillity",
    "cahed",        "scenry",     "oprtions", "FlighPlans", "airctaft", "\\btha AI\\b",
    "Decompliling", "Inmported",  "notepad",  "Korvel",     "Orvandel",
};

// Every text a window shows: its caption, its controls' texts, tooltips and
// placeholders, its lists' headings and cells, its actions.
QStringList ShownTexts(const QWidget& window) {
    // findChildren searches the whole tree below the window but leaves out the window itself, so
    // its caption is put in first. Controls that are hidden at the moment are found as well. Empty
    // texts may enter the list; they match none of the patterns.
    QStringList texts = {window.windowTitle()};
    for (const QWidget* control : window.findChildren<QWidget*>()) {
        texts << control->toolTip();
        if (const auto* label = qobject_cast<const QLabel*>(control)) {
            texts << label->text();
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
            texts << button->text();
        } else if (const auto* group = qobject_cast<const QGroupBox*>(control)) {
            texts << group->title();
        } else if (const auto* line = qobject_cast<const QLineEdit*>(control)) {
            texts << line->text() << line->placeholderText();
        } else if (const auto* box = qobject_cast<const QComboBox*>(control)) {
            // The entries of a box are data and not widgets, so the search for children does not
            // meet them. Reading them by index also covers the choices that are not selected now,
            // with the tooltip each one carries.
            for (int i = 0; i < box->count(); ++i) {
                texts << box->itemText(i) << box->itemData(i, Qt::ToolTipRole).toString();
            }
        } else if (const auto* view = qobject_cast<const QAbstractItemView*>(control)) {
            // A view that was given no model returns null here; the test of `model` in the loop
            // then skips it.
            const QAbstractItemModel* model = view->model();
            for (int column = 0; model && column < model->columnCount(); ++column) {
                for (int role : {Qt::DisplayRole, Qt::ToolTipRole}) {
                    texts << model->headerData(column, Qt::Horizontal, role).toString();
                }
                // Without a parent index rowCount() counts the top level, so rows nested below
                // another row are not read.
                for (int row = 0; row < model->rowCount(); ++row) {
                    texts << model->index(row, column).data().toString();
                }
            }
        }
    }
    // Actions are no widgets, so they need a search of their own. An action without a tooltip of
    // its own returns its text without the Alt mark, which puts that form of the text in the list
    // too.
    for (const QAction* action : window.findChildren<QAction*>()) {
        texts << action->text() << action->toolTip();
    }
    return texts;
}

// Returns the texts that match, once for each pattern they match, so a text with two misspellings
// is listed twice. Matching minds the case: "notepad" is reported and "Notepad" is not.
QStringList Misspelled(const QStringList& texts) {
    QStringList found;
    for (const char* pattern : kMisspellings) {
        const QRegularExpression misspelling(QString::fromLatin1(pattern));
        for (const QString& text : texts) {
            if (text.contains(misspelling)) {
                // The first 80 characters are enough to recognise a text in the report of a failed
                // test.
                found << text.left(80);
            }
        }
    }
    return found;
}

// Gives two entries for a message, its text and then its caption, so that captions are checked for
// spelling as well.
QStringList Texts(const std::vector<ui_testing::ShownMessage>& shown) {
    QStringList texts;
    for (const ui_testing::ShownMessage& message : shown) {
        texts << QString::fromStdString(message.text) << QString::fromStdString(message.caption);
    }
    return texts;
}

// The push buttons and check boxes of a window with the letters of their
// Alt keys; a control without one is named with an empty letter.
QStringList MnemonicFaults(const QWidget& window) {
    QStringList faults;
    // From an Alt key, written as "Alt+S", to the name of the first control that uses it.
    QMap<QString, QString> taken;
    for (const QAbstractButton* control : window.findChildren<QAbstractButton*>()) {
        // Other kinds of buttons, such as tool buttons, are found by the same search and are not
        // asked for an Alt key.
        if (!qobject_cast<const QPushButton*>(control) &&
            !qobject_cast<const QCheckBox*>(control)) {
            continue;
        }
        // "&Save" gives Alt+S. A doubled "&&" stands for a plain ampersand and gives no key.
        const QKeySequence key = QKeySequence::mnemonic(control->text());
        const QString name = control->objectName();
        if (key.isEmpty()) {
            faults << name + QStringLiteral(" has no Alt key");
        } else if (taken.contains(key.toString())) {
            // The first owner stays in the map, so a third control with the same letter is
            // reported against the first one too.
            faults << name + QStringLiteral(" shares ") + key.toString() +
                          QStringLiteral(" with ") + taken[key.toString()];
        } else {
            taken[key.toString()] = name;
        }
    }
    return faults;
}

// One of each window that the tests look at, all held by value and without a parent, so Qt does
// not delete them. Constructing the struct opens none of them as a modal window.
struct Windows {
    Windows()
        : main(ui_testing::kNoStageFolder),
          aircraft(database.aircraftModels(), database.categories(), ui_testing::kNoStageFolder,
                   nullptr),
          scenery(database.airportDirectory(), images, ui_testing::kNoStageFolder, nullptr),
          traffic(database.airportDirectory(), database.trafficAircraft(), database.flightPlans(),
                  ui_testing::kNoStageFolder, nullptr),
          generation(database.records(), ui_testing::kNoStageFolder, nullptr),
          summary(CoverageSummary(), nullptr),
          flights(database.airportDirectory(), "", {}, {}, {}, nullptr),
          console("Traffic decompiler", "Traffic decompiler /np", true, nullptr) {}

    // The pointers lead into this object and are valid as long as it lives.
    QList<QWidget*> all() {
        return {&main, &aircraft, &scenery, &traffic, &generation, &summary, &flights, &console};
    }

    // Members are created in the order they are declared. The database and the images have to stay
    // above the windows, because the constructors of the windows are handed parts of them; on the
    // way out the windows go first.
    CTrafficDatabase database;
    ImageList images = LoadTreeImages();
    CMainDialog main;
    CAircraftDialog aircraft;
    CSceneryDialog scenery;
    CTraffic traffic;
    CGenTraffic generation;
    CSummaryDlg summary;
    CFlightsByAcDlg flights;
    CConsoleDialog console;
};

// Whether `tip` is one sentence.
bool OneSentence(const QString& tip) {
    // The closing full stop is cut off, and a mark followed by a space in what is left means a
    // second sentence. "Reads it. Then stops." fails on ". ", while "Reads AF2.bgl again." passes
    // because a letter follows the inner dot. An empty tip fails.
    return !tip.isEmpty() && tip.endsWith(QLatin1Char('.')) &&
           !tip.left(tip.size() - 1).contains(QRegularExpression(QStringLiteral("[.!?] ")));
}

}  // namespace

// QTest runs the private slots as tests; a slot whose name ends in _data fills the table for the
// slot of the same name.
class WindowTextsTest : public QObject {
    Q_OBJECT

  private slots:
    // The windows show the procedures' texts corrected, in their status
    // lines and their boxes, and their own texts are spelt right; the About
    // box too.
    void noWindowOrBoxShowsTheMisspellings() {
        // The recorder comes first, so a box is recorded instead of waiting for a click, and it
        // outlives the windows.
        ui_testing::MessageRecorder messages;
        messages.answer = false;
        Windows windows;
        // On an empty database the button is answered with a message box instead of the stage's
        // window, so RunWithModal returns nothing and the recorder gets the text.
        QVERIFY(
            !ui_testing::RunWithModal([&] { ui_testing::Press(windows.main, "trafficImport"); }));
        QVERIFY(!ui_testing::RunWithModal([&] { ui_testing::Press(windows.main, "generate"); }));
        // The outdated caption goes in on purpose; it has to come out as the product's name, which
        // is checked below as the third message.
        QtMessagePresenter().ShowMessage(
            "Cache file is not yet present, or is not valid. Import scenery first.", "Orvandel",
            MessageIcon::Warning);
        windows.generation.ShowMessage(kSavedOnlyMessage, kProductName, MessageIcon::Information);
        windows.generation.AskOkCancel(kSavedCompileQuestion, kProductName);
        windows.traffic.ShowMessage(
            "This operation happens only once so now you may replace tha AI plans then import "
            "them again etc.",
            kProductName, MessageIcon::Information);
        // Status lines are written by two routes, SetStatusText and Progress, and both have to
        // correct the text.
        windows.scenery.SetStatusText("Not Inmported.");
        windows.traffic.Progress("Decompliling AI traffic...");

        QStringList texts = Texts(messages.shown);
        // Two from the buttons pressed, one from the presenter, and three from the generation and
        // traffic windows make six. The index 2 in the next check depends on that order.
        QCOMPARE(messages.shown.size(), size_t{6});
        QCOMPARE(messages.shown[2].caption, std::string("Velmora"));
        QVERIFY(
            texts.contains(QStringLiteral("Aircraft and scenery must be already imported to "
                                          "import AI traffic")));
        QCOMPARE(Find<QLineEdit>(windows.scenery, "resultLine").text(),
                 QStringLiteral("Not Imported."));
        QCOMPARE(Find<QLineEdit>(windows.traffic, "progressLine").text(),
                 QStringLiteral("Decompiling AI traffic..."));
        // Read after the status lines were set, so the texts put there above are part of the
        // check.
        for (QWidget* window : windows.all()) {
            texts << ShownTexts(*window);
        }
        // Filled while the box is up. The check that it is not empty keeps an unread box from
        // passing as one without misspellings.
        QStringList about;
        QVERIFY(
            ui_testing::RunWithModal([&] { windows.main.OnSysCommand(CMainDialog::kAboutCommand); },
                                     [&](QDialog& box) { about = ShownTexts(box); }));
        QVERIFY(!about.isEmpty());
        texts << about;
        QCOMPARE(Misspelled(texts), QStringList());
    }

    // Every button and check box has an Alt key of its own in its window.
    void everyButtonHasAMnemonicOfItsOwn() {
        Windows windows;
        for (QWidget* window : windows.all()) {
            // A window in which no button was found would have no faults either, so this is ruled
            // out first.
            QVERIFY2(window->findChildren<QPushButton*>().size() > 0,
                     qPrintable(window->windowTitle()));
            // Joined into one string, so that a failure prints the faults themselves.
            QCOMPARE(MnemonicFaults(*window).join(QStringLiteral("; ")), QString());
        }
        // Starts with an entry that counts as a fault: if the box does not open, the list is not
        // replaced and the comparison fails.
        QStringList about = {QStringLiteral("not opened")};
        ui_testing::RunWithModal([&] { windows.main.OnSysCommand(CMainDialog::kAboutCommand); },
                                 [&](QDialog& box) { about = MnemonicFaults(box); });
        QCOMPARE(about, QStringList());
    }

    // The controls whose use is not obvious say it in one sentence.
    void unclearControlsHaveATooltipOfOneSentence() {
        Windows windows;
        const QComboBox& methods = Find<QComboBox>(windows.generation, "methodBox");
        // Columns 2 and 1 are the ones that hold the counts, as the rows expected in the locale
        // test show.
        QStringList tips = {
            Find<QCheckBox>(windows.traffic, "hideCompiler").toolTip(),
            Find<QCheckBox>(windows.generation, "hideCompiler").toolTip(),
            Find<QPushButton>(windows.scenery, "loadCached").toolTip(),
            Find<QPushButton>(windows.main, "helpButton").toolTip(),
            Find<QTreeView>(windows.traffic, "airportList")
                .model()
                ->headerData(2, Qt::Horizontal, Qt::ToolTipRole)
                .toString(),
            Find<QTreeView>(windows.generation, "aircraftList")
                .model()
                ->headerData(1, Qt::Horizontal, Qt::ToolTipRole)
                .toString(),
        };
        for (const QString& method : {QStringLiteral("Evenly"), QStringLiteral("Randomly")}) {
            // A method missing from the box gives the index -1 and with it an empty tip, which
            // OneSentence rejects.
            tips << methods.itemData(methods.findText(method), Qt::ToolTipRole).toString();
        }
        for (const QString& tip : tips) {
            QVERIFY2(OneSentence(tip), qPrintable(tip));
        }
        // The tooltip of the box itself has to be that of the method chosen at the moment.
        QCOMPARE(methods.toolTip(), methods.itemData(methods.currentIndex(), Qt::ToolTipRole));
    }

    // Counts that the windows show are written as the desktop writes
    // numbers; digits inside a name stay as they are.
    void countsHaveTheDesktopsThousandsSeparators_data() {
        // The names and types here must agree with the QFETCH lines of the test, which look the
        // columns up by name.
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("airportRow");
        QTest::addColumn<QString>("aircraftRow");
        QTest::addColumn<QString>("progress");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("share");
        QTest::addRow("German") << QLocale(QLocale::German, QLocale::Germany)
                                << "London Heathrow|United Kingdom|1.234"
                                << "Boeing 737-400|12.345"
                                << "Loaded 1.234 AI aircraft, 56.789 plans, 1.234.567 legs"
                                << "Importing AFD: Processing AF2_1234.bgl (12 of 1.234)"
                                << "33,3 %";
        QTest::addRow("English") << QLocale(QLocale::English, QLocale::UnitedStates)
                                 << "London Heathrow|United Kingdom|1,234"
                                 << "Boeing 737-400|12,345"
                                 << "Loaded 1,234 AI aircraft, 56,789 plans, 1,234,567 legs"
                                 << "Importing AFD: Processing AF2_1234.bgl (12 of 1,234)"
                                 << "33.3 %";
    }
    void countsHaveTheDesktopsThousandsSeparators() {
        QFETCH(QLocale, locale);
        QFETCH(QString, airportRow);
        QFETCH(QString, aircraftRow);
        QFETCH(QString, progress);
        QFETCH(QString, file);
        QFETCH(QString, share);
        // A QLocale made without arguments is a copy of the present default, so it has to be taken
        // before the next line replaces that.
        const QLocale before;
        QLocale::setDefault(locale);
        {
            // The block ends the windows before the former default comes back.
            Windows windows;
            // The flight plans name the airport by its code; this entry supplies the name and the
            // country that the row shows.
            windows.database.airportDirectory().AddAirport("Europe", "United Kingdom", "England",
                                                           "London", "London Heathrow", "EGLL");
            // One aircraft with 1234 legs, all to EGLL, so the list has a single row with the
            // count 1234.
            windows.database.flightPlans() = {
                {"AC#1,N1", "AC#1", std::vector<FlightLeg>(1234, {"EGLL"})}};
            windows.traffic.ListAirports(
                AirportRowsOf(windows.database.flightPlans(), windows.database.airportDirectory()));
            QCOMPARE(ui_testing::Rows(Find<QTreeView>(windows.traffic, "airportList")),
                     QStringList({airportRow}));
            // The numbers go in without separators; grouping them is left to the window.
            windows.traffic.Progress("Loaded 1234 AI aircraft, 56789 plans, 1234567 legs");
            QCOMPARE(Find<QLineEdit>(windows.traffic, "progressLine").text(), progress);
            windows.generation.flightCounts() = {{"Boeing 737-400", 12345}};
            windows.generation.ShowResults();
            QCOMPARE(ui_testing::Rows(Find<QTreeView>(windows.generation, "aircraftList")),
                     QStringList({aircraftRow}));
            windows.scenery.Progress("Importing AFD: Processing AF2_1234.bgl (12 of 1234)");
            QCOMPARE(Find<QLineEdit>(windows.scenery, "statusBox").text(), file);

            CoverageSummary summary;
            // 1 / (1 + 2) is 33.3 percent, so the decimal mark of the locale shows.
            summary.categories = {{"Jet", {1, 2, 0, 0}}};
            CSummaryDlg shown(summary, nullptr);
            QCOMPARE(Find<QTreeView>(shown, "categoryTable").model()->index(0, 2).data().toString(),
                     share);
        }
        QLocale::setDefault(before);
    }
};

// The test class is declared in a source file, so the code that moc makes for it has to be
// included after it.
QTEST_MAIN(WindowTextsTest)
#include "window_texts_test.moc"

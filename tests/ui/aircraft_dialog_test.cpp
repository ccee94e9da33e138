/*
 * Drives the aircraft window through its real widgets and checks the result in three places: the
 * widgets, the CTrafficDatabase behind them, and the files on disk. Most tests take the same path:
 * fill the catalogue by hand or by pressing "importAircraft", select a node in the tree, then read
 * the list that follows the selection. The window works on the database's own containers, so a
 * tick in the list can be read back from the catalogue and an import replaces what the rows refer
 * to. Small catalogues made in code cover ordering, selection and row actions, while the sample
 * installation covers import, airlines.cfg and unticked.txt.
 */
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QtTest>
#include <filesystem>

#include "aircraft/aircraft_dialog.h"
#include "app/main_dialog.h"
#include "app/traffic_database.h"
#include "tests/support/programs.h"
#include "tests/support/wine_prefix.h"
#include "tests/ui/ui_test_support.h"

using ui_testing::Find;

namespace {

// Builds one catalogue entry with fixed or derived ATC fields, so that a test only names what it
// checks. The ATC id comes from the variation: "BA" gives "G-BA", and an empty variation gives
// just "G-". useForAi keeps its default.
AircraftEntry Variation(const std::string& title, const std::string& manufacturer,
                        const std::string& type, const std::string& variation,
                        const std::string& location) {
    AircraftEntry entry;
    entry.title = title;
    entry.atcAirline = "Speedbird";
    entry.atcId = "G-" + variation;
    entry.uiManufacturer = manufacturer;
    entry.uiType = type;
    entry.uiVariation = variation;
    entry.location = location;
    return entry;
}

// Keys the variations by title, so two entries with the same title in one model would leave only
// the first. The order of the arguments given in a test does not decide the order of the rows,
// which follows the titles.
AircraftModel Model(const std::string& category, std::vector<AircraftEntry> entries) {
    AircraftModel model;
    model.category = category;
    for (AircraftEntry& entry : entries) {
        // The title is copied into the key before the entry is moved from: std::move here is only
        // a cast, and a pair builds its key before its value.
        model.variations.emplace(entry.title, std::move(entry));
    }
    return model;
}

// The tree as text: one line per node, indented by level, with its level.
QString TreeOutline(const QTreeWidgetItem* node, int depth = 0) {
    QString outline;
    for (int i = 0; i < node->childCount(); ++i) {
        const QTreeWidgetItem* child = node->child(i);
        // A node with an empty text still gets its line. At depth 1 that is two spaces of indent,
        // no text, one separating space and the level, hence "   2" in the expected outline.
        outline += QString(depth * 2, QLatin1Char(' ')) + child->text(0) + QLatin1Char(' ') +
                   QString::number(child->data(0, Qt::UserRole).toInt()) + QLatin1Char('\n');
        outline += TreeOutline(child, depth + 1);
    }
    return outline;
}

}  // namespace

// Qt Test runs the private slots as test cases in the order they are declared. The helpers at the
// end are plain static functions so that they are not run as tests. The class has no data members:
// each test builds its own database and dialog, so tests can be added or reordered without
// carrying state over.
class AircraftDialogTest : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test calls a slot of this name before each test function, so settings left by one test do
    // not reach the next.
    void init() { ui_testing::ForgetSettings(); }

    // The state before any import: whatever needs a catalogue is disabled, and the buttons that
    // lead to one are enabled.
    void opensEmpty() {
        CTrafficDatabase database;
        CAircraftDialog dialog(database.aircraftModels(), database.categories(),
                               ui_testing::kNoStageFolder, nullptr);
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Aircraft"));
        QCOMPARE(dialog.statusText(), std::string());
        QCOMPARE(tree(dialog).topLevelItemCount(), 0);
        QVERIFY(!list(dialog).isEnabled());
        QCOMPARE(list(dialog).model()->rowCount(), 0);
        QVERIFY(!Find<QPushButton>(dialog, "generateAirlines").isEnabled());
        // The name is passed as the failure message too, since the line number alone would not
        // tell which of the three buttons was disabled.
        for (const char* name : {"openAirClass", "importAircraft", "close"}) {
            QVERIFY2(Find<QPushButton>(dialog, name).isEnabled(), name);
        }
        const QString help = Find<QLabel>(dialog, "helpText").text();
        QVERIFY(help.startsWith(QStringLiteral("This dialog window imports your Flight")));
        QVERIFY(help.contains(QStringLiteral("Please open this file in a text editor and")));
        QVERIFY(help.contains(QStringLiteral("double-click  aircraft in the list view")));
        QVERIFY(
            help.endsWith(QStringLiteral("Using checkboxes you may specify that you do not "
                                         "want a particular aircraft or class to be used "
                                         "for AI.")));

        const QStringList headings = {"Variation", "ATC Callsign", "ATC id", "FS Title",
                                      "Location"};
        // The column numbers matter beyond this test: others address the title as column 3 and the
        // check box as column 0, so moving a column means changing them as well.
        for (int column = 0; column < headings.size(); ++column) {
            QCOMPARE(list(dialog).model()->headerData(column, Qt::Horizontal).toString(),
                     headings[column]);
        }
    }

    // Nodes are found by their exact bytes and placed alphabetically; names
    // that are not UTF-8 show as Windows-1252.
    void treeNodesByLevelInAlphabeticalOrder() {
        CTrafficDatabase database;
        CAircraftDialog dialog(database.aircraftModels(), database.categories(),
                               ui_testing::kNoStageFolder, nullptr);
        // The catalogue is assigned after the dialog was built and the dialog still sees it,
        // because it refers to the database's container. The tree itself changes only when
        // AddCatalogueToTree is called. "Jet" and "Prop" each occur in two models here and must
        // end up as one node each.
        database.aircraftModels() = {
            Model("Jet", {Variation("1", "Boeing", "737-400", "", ""),
                          Variation("2", "Airbus", "A321", "", ""),
                          Variation("3", "boeing", "737-800", "", ""),
                          Variation("4", "Boeing", "737-400", "", "")}),
            Model("Prop", {Variation("5", "", "", "", "")}),
            Model("Jet", {Variation("6", "Boeing", "717", "", "")}),
            Model("Prop", {Variation("7", "Soci\xe9t\xe9", "Caravelle", "", "")}),
            Model("GA", {Variation("8", "Cessna", "172", "", "")}),
        };
        dialog.AddCatalogueToTree();
        // A second import adds to what the first one left.
        database.aircraftModels() = {Model("Jet", {Variation("9", "Airbus", "A319", "", "")})};
        dialog.AddCatalogueToTree();

        // Shows merging and order together. The two 737-400 entries share one type node, "Boeing"
        // and "boeing" stay apart because their bytes differ, and A319 from the second call is
        // placed before the A321 that was already there.
        QCOMPARE(TreeOutline(tree(dialog).invisibleRootItem()),
                 QStringLiteral("GA 1\n"
                                "  Cessna 2\n"
                                "    172 3\n"
                                "Jet 1\n"
                                "  Airbus 2\n"
                                "    A319 3\n"
                                "    A321 3\n"
                                "  Boeing 2\n"
                                "    717 3\n"
                                "    737-400 3\n"
                                "  boeing 2\n"
                                "    737-800 3\n"
                                "Prop 1\n"
                                "   2\n"
                                "     3\n"
                                "  Soci\u00e9t\u00e9 2\n"
                                "    Caravelle 3\n"));
    }

    // Rows are the variations of the selected manufacturer and type, under
    // whatever category, in catalogue and title order; the check box shows
    // and sets useForAi.
    void selectingATypeListsItsVariationsWithTheirCheckBoxes() {
        testing_support::SimulatorPrefix simulator;
        CTrafficDatabase database;
        CAircraftDialog dialog(database.aircraftModels(), database.categories(),
                               WorkingFolder(simulator.work()), nullptr);
        dialog.show();
        database.aircraftModels() = {
            Model("Jet", {Variation("B737 KLM", "Boeing", "737", "KLM", "C:\\a\\aircraft.cfg"),
                          Variation("B737 BA", "Boeing", "737", "BA", "C:\\a\\aircraft.cfg"),
                          Variation("B747 BA", "Boeing", "747", "BA747", "C:\\b\\aircraft.cfg")}),
            Model("Heavy",
                  {Variation("B737 Caf\xe9", "Boeing", "737", "Caf\xe9", "C:\\c\\aircraft.cfg")}),
        };
        // Set before the tree is filled and the type selected, so the list has to read the flag
        // from the entry: the KLM row ends in 0 although nobody clicked its box.
        database.aircraftModels()[0].variations["B737 KLM"].useForAi = false;
        dialog.AddCatalogueToTree();
        // This pointer is used again further down. It stays valid because selecting nodes does not
        // rebuild the tree.
        QTreeWidgetItem* jet737 = node(dialog, {"Jet", "Boeing", "737"});
        tree(dialog).setCurrentItem(jet737);
        QVERIFY(list(dialog).isEnabled());
        // "BA" comes before "KLM" although it was given second, as titles sort within a model. The
        // "Heavy" entry follows because its model comes later in the catalogue, and it is listed
        // although the selected node lies under "Jet".
        QCOMPARE(rows(dialog), QStringList({"BA|Speedbird|G-BA|B737 BA|C:\\a\\aircraft.cfg|1",
                                            "KLM|Speedbird|G-KLM|B737 KLM|C:\\a\\aircraft.cfg|0",
                                            "Caf\u00e9|Speedbird|G-Caf\u00e9|B737 Caf\u00e9|"
                                            "C:\\c\\aircraft.cfg|1"}));
        // What the list keeps of a row is the entry's bytes, not the text shown.
        QCOMPARE(list(dialog).model()->index(2, 0).data(ByteRowModel::kBytesRole).toByteArray(),
                 QByteArray("Caf\xe9"));

        // Unticking "BA" by keyboard, as a user would, clears its useForAi.
        list(dialog).setFocus();
        // Space toggles the box of the current index, so the index must be set first, and in
        // column 0, where the check box is.
        list(dialog).setCurrentIndex(list(dialog).model()->index(0, 0));
        QTest::keyClick(&list(dialog), Qt::Key_Space);
        QVERIFY(!database.aircraftModels()[0].variations["B737 BA"].useForAi);

        // A category or a manufacturer lists every variation below it, of
        // its own category only.
        for (const std::vector<std::string>& path :
             {std::vector<std::string>{"Jet"}, std::vector<std::string>{"Jet", "Boeing"}}) {
            // Goes back to the type before each path. Both paths expect the same three rows, so
            // without this step the second pass would succeed even if selecting the manufacturer
            // changed nothing.
            tree(dialog).setCurrentItem(jet737);
            tree(dialog).setCurrentItem(node(dialog, path));
            QVERIFY(list(dialog).isEnabled());
            // "BA" now ends in 0 from the key press above. The "Heavy" variation is missing here,
            // unlike in the list for a type, which takes matching entries from any category.
            QCOMPARE(rows(dialog), QStringList({"BA|Speedbird|G-BA|B737 BA|C:\\a\\aircraft.cfg|0",
                                                "KLM|Speedbird|G-KLM|B737 KLM|C:\\a\\aircraft.cfg|0",
                                                "BA747|Speedbird|G-BA747|B747 BA|"
                                                "C:\\b\\aircraft.cfg|1"}));
        }
        // Clearing the selection leaves nothing to list, so the rows must go and the list must be
        // disabled again.
        tree(dialog).clearSelection();
        QCOMPARE(list(dialog).model()->rowCount(), 0);
        QVERIFY(!list(dialog).isEnabled());
        // The same type reached through the other category: the first row still comes from "Jet"
        // and all three 737 variations are listed, so the category above a type plays no part.
        tree(dialog).setCurrentItem(node(dialog, {"Heavy", "Boeing", "737"}));
        QCOMPARE(rows(dialog)[0],
                 QStringLiteral("BA|Speedbird|G-BA|B737 BA|C:\\a\\aircraft.cfg|0"));
        QCOMPARE(rows(dialog).size(), 3);

        // The import is about to empty the catalogue the rows point into.
        testing_support::WriteFile(simulator.work() / "air_class.cfg", "[Jet]\nBOEING\n");
        testing_support::ScopedEnv winePrefix("WINEPREFIX", simulator.prefix().string());
        QTest::mouseClick(&Find<QPushButton>(dialog, "importAircraft"), Qt::LeftButton);
        QCOMPARE(list(dialog).model()->rowCount(), 0);
        QVERIFY(!list(dialog).isEnabled());
        QVERIFY(database.aircraftModels().empty());
    }

    // A row opens its own aircraft.cfg, found in the Wine prefix; the space
    // below the last row opens nothing; the rules file opens from the
    // working folder.
    void editorOpensTheFilesOfTheWindow() {
        ui_testing::DesktopEditor editor;
        testing_support::TempDir root;
        const std::filesystem::path prefix = testing_support::MakeWinePrefix(root / "prefix");
        // The folder on disk is "Aircraft/b737 ba" while the entry says "AIRCRAFT\B737 BA". The
        // path must be resolved without regard to case, as Windows does, and the host's own
        // spelling must reach the editor.
        const std::filesystem::path cfg =
            prefix / "drive_c" / "FS2002" / "Aircraft" / "b737 ba" / "aircraft.cfg";
        testing_support::WriteFile(cfg, "[fltsim.0]\n");
        testing_support::ScopedEnv winePrefix("WINEPREFIX", prefix.string());
        std::filesystem::create_directories(root / "work");

        CTrafficDatabase database;
        CAircraftDialog dialog(database.aircraftModels(), database.categories(),
                               WorkingFolder(root / "work"), nullptr);
        dialog.show();
        database.aircraftModels() = {
            Model("Jet", {Variation("B737 BA", "Boeing", "737", "BA",
                                    "C:\\FS2002\\AIRCRAFT\\B737 BA\\aircraft.cfg")})};
        dialog.AddCatalogueToTree();
        tree(dialog).setCurrentItem(node(dialog, {"Jet", "Boeing", "737"}));

        QWidget* rowsArea = list(dialog).viewport();
        // Five pixels above the bottom edge of the viewport lies under the single row, so the
        // click hits no index.
        QTest::mouseDClick(rowsArea, Qt::LeftButton, {}, QPoint(5, rowsArea->height() - 5));
        // visualRect gives viewport coordinates, which is why the clicks go to the viewport and
        // not to the list. The rectangle is used again below, which works as long as the list is
        // neither sorted nor refilled in between.
        const QRect row = list(dialog).visualRect(list(dialog).model()->index(0, 3));
        QTest::mouseDClick(rowsArea, Qt::LeftButton, {}, row.center());
        QCOMPARE(editor.NextFileOpened(), cfg.string());
        // Enter on the current row does what the double-click does.
        list(dialog).setFocus();
        list(dialog).setCurrentIndex(list(dialog).model()->index(0, 0));
        QTest::keyClick(&list(dialog), Qt::Key_Return);
        QCOMPARE(editor.NextFileOpened(), cfg.string());

        QTest::mouseClick(&Find<QPushButton>(dialog, "openAirClass"), Qt::LeftButton);
        QCOMPARE(editor.NextFileOpened(), (root / "work" / "air_class.cfg").string());

        // When the desktop has no application for it, the box names the
        // host path of the aircraft's file, which the list shows as Windows
        // names it.
        ui_testing::MessageRecorder messages;
        ui_testing::DesktopEditor failing(3);
        QTest::mouseDClick(rowsArea, Qt::LeftButton, {}, row.center());
        QCOMPARE(failing.NextFileOpened(), cfg.string());
        // The failure is reported some time after the launch, so this waits while events are
        // processed instead of looking once.
        QTRY_COMPARE(messages.shown.size(), size_t{1});
        // Only the start of the text is compared; the reason after the colon is left open.
        QVERIFY2(messages.shown[0].text.starts_with("Velmora could not open " + cfg.string() +
                                                    " in an editor: "),
                 messages.shown[0].text.c_str());
        // The cast gives both sides of QCOMPARE the same pointer type. The box must belong to the
        // dialog so that it appears over it.
        QCOMPARE(messages.shown[0].owner, static_cast<QWidget*>(&dialog));
    }

    // A row's menu opens its file and its folder, copies its title and
    // unticks it, or ticks it again: the row it was opened on, whatever
    // order the list shows.
    void rowMenuActsOnItsRow() {
        ui_testing::DesktopEditor editor;
        testing_support::TempDir root;
        const std::filesystem::path prefix = testing_support::MakeWinePrefix(root / "prefix");
        const std::filesystem::path folder = prefix / "drive_c" / "FS2002" / "Aircraft" / "klm";
        testing_support::WriteFile(folder / "aircraft.cfg", "[fltsim.0]\n");
        testing_support::ScopedEnv winePrefix("WINEPREFIX", prefix.string());

        CTrafficDatabase database;
        CAircraftDialog dialog(database.aircraftModels(), database.categories(),
                               ui_testing::kNoStageFolder, nullptr);
        dialog.show();
        // Row rectangles and global positions are needed for the menu, and they can be relied on
        // only once the window is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Only the KLM entry has a file on disk. If the menu mixed up the sorted row with the
        // unsorted one, it would act on the BA entry, whose path leads nowhere.
        database.aircraftModels() = {
            Model("Jet", {Variation("B737 BA", "Boeing", "737", "BA", "C:\\nowhere\\aircraft.cfg"),
                          Variation("B737 KLM", "Boeing", "737", "KLM",
                                    "C:\\FS2002\\Aircraft\\klm\\aircraft.cfg")})};
        dialog.AddCatalogueToTree();
        tree(dialog).setCurrentItem(node(dialog, {"Jet", "Boeing", "737"}));
        // KLM first, by title from Z.
        list(dialog).sortByColumn(3, Qt::DescendingOrder);
        QCOMPARE(rows(dialog)[0], QStringLiteral("KLM|Speedbird|G-KLM|B737 KLM|"
                                                 "C:\\FS2002\\Aircraft\\klm\\aircraft.cfg|1"));

        // Each time a new menu; the one before goes away unused.
        const auto menuOfFirstRow = [&]() -> QMenu& {
            for (QMenu* earlier : dialog.findChildren<QMenu*>(QStringLiteral("rowMenu"))) {
                // A closed menu may still exist as a child of the dialog, so its name is cleared
                // first. Otherwise the search for "rowMenu" below could return the old one.
                earlier->setObjectName(QString());
                earlier->close();
            }
            const QPoint at = list(dialog).visualRect(list(dialog).model()->index(0, 3)).center();
            QContextMenuEvent event(QContextMenuEvent::Mouse, at,
                                    list(dialog).viewport()->mapToGlobal(at));
            // sendEvent delivers at once, and the menu is looked up straight after it. The menu
            // must therefore be shown without a blocking loop of its own, or this call would not
            // return until it closed.
            QApplication::sendEvent(list(dialog).viewport(), &event);
            return Find<QMenu>(dialog, "rowMenu");
        };
        // Opens a new menu for each action, so each one is built from the state the previous
        // action left.
        const auto trigger = [&](const char* action) {
            QMenu& menu = menuOfFirstRow();
            Find<QAction>(menu, action).trigger();
        };
        // Separators count as actions in a QMenu, so four means the four entries used below and
        // nothing else.
        QCOMPARE(menuOfFirstRow().actions().size(), 4);
        trigger("openConfig");
        QCOMPARE(editor.NextFileOpened(), (folder / "aircraft.cfg").string());
        trigger("openFolder");
        QCOMPARE(editor.NextFileOpened(), folder.string());
        trigger("copyTitle");
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("B737 KLM"));
        // The text follows the current flag: "Untick" while the variation is used, "Tick" once it
        // is not. That is why the menu is opened again for each comparison.
        QCOMPARE(Find<QAction>(menuOfFirstRow(), "toggleTick").text(),
                 QStringLiteral("&Untick: not for AI traffic"));
        trigger("toggleTick");
        QVERIFY(!database.aircraftModels()[0].variations["B737 KLM"].useForAi);
        // The other row must keep its flag. With the list sorted in reverse, a mistake between
        // view row and model row would show up here.
        QVERIFY(database.aircraftModels()[0].variations["B737 BA"].useForAi);
        QCOMPARE(Find<QAction>(menuOfFirstRow(), "toggleTick").text(),
                 QStringLiteral("&Tick: for AI traffic"));
        trigger("toggleTick");
        QVERIFY(database.aircraftModels()[0].variations["B737 KLM"].useForAi);
    }

    // The sample installation with one aircraft of our own: pressing "Import
    // Aircraft" fills the tree from the simulator's folders, a type lists its
    // paints with their files, "Generate airlines.cfg" rewrites the
    // simulator's list, and the main window shows the import's status.
    void importAircraftOnTheSampleInstallation() {
        testing_support::SampleInstallation sample({"--plans", "10"});
        testing_support::UsingSample using_(sample);
        // \xe9 is the single Windows-1252 byte for e acute. A hex escape takes in all hex digits
        // that follow it, so a letter from a to f straight after it would need the literal to be
        // split. The second section leaves out atc_id, ui_manufacturer and ui_type on purpose of
        // the test data: the expected rows show V-CAFE for both paints.
        testing_support::WriteFile(sample.root() / "Aircraft" / "Velmora Caf\xe9" / "aircraft.cfg",
                                   "[fltsim.0]\r\n"
                                   "title=Velmora Test Jet Caf\xe9 Air\r\n"
                                   "atc_airline=CAFE\r\n"
                                   "atc_id=V-CAFE\r\n"
                                   "ui_manufacturer=Velmora Works\r\n"
                                   "ui_type=VT-1\r\n"
                                   "ui_variation=Caf\xe9 Air\r\n"
                                   "[fltsim.1]\r\n"
                                   "title=Velmora Test Jet House\r\n"
                                   "atc_airline=VELMORA\r\n"
                                   "ui_variation=House colours\r\n"
                                   "[General]\r\n"
                                   "atc_type=VELMORA\r\n"
                                   "atc_model=VT1\r\n");
        ui_testing::MessageRecorder messages;
        CMainDialog main(sample.workingFolder());
        // The window exists only while the second lambda runs, so its state is copied into these
        // variables and compared afterwards. A failing QVERIFY inside the lambda returns from the
        // lambda alone, not from the test.
        QStringList categories;
        QStringList shown;
        QString statusLine;
        // Starts at -1 because the expected value is 0: if the lambda stopped early, a start of 0
        // would pass unnoticed.
        int selectedAfterReimport = -1;
        int rowsAfterReimport = -1;
        QStringList shownAfterReimport;
        QString airlinesMessage;
        // The first lambda opens the window and the second works on it while it is open. The
        // result is the window's caption, or nothing when no window came up, in which case the
        // comparison below fails with kNoWindow.
        const auto caption = ui_testing::RunWithModal(
            [&] { QTest::mouseClick(&Find<QPushButton>(main, "aircraftImport"), Qt::LeftButton); },
            [&](QDialog& window) {
                // A cast to a reference throws if some other dialog came up, so the rest cannot
                // run on the wrong window.
                auto& dialog = dynamic_cast<CAircraftDialog&>(window);
                QVERIFY(!Find<QPushButton>(dialog, "generateAirlines").isEnabled());
                QTest::mouseClick(&Find<QPushButton>(dialog, "importAircraft"), Qt::LeftButton);
                QVERIFY(Find<QPushButton>(dialog, "generateAirlines").isEnabled());
                for (int i = 0; i < tree(dialog).topLevelItemCount(); ++i) {
                    categories << tree(dialog).topLevelItem(i)->text(0);
                }
                // Every paint of the catalogue has its category, manufacturer
                // and type in the tree.
                for (const AircraftModel& model : main.database().aircraftModels()) {
                    for (const auto& [title, entry] : model.variations) {
                        // Called only for its check: node() ends the program when part of the path
                        // is missing, so the result is not needed.
                        node(dialog, {model.category, entry.uiManufacturer, entry.uiType});
                    }
                }
                // The second paint inherits manufacturer and type from the first.
                QTreeWidgetItem* type = node(dialog, {"Unknown", "Velmora Works", "VT-1"});
                tree(dialog).setCurrentItem(type);
                shown = rows(dialog);
                statusLine = Find<QLineEdit>(dialog, "statusLine").text();

                // A second import takes the highlight with the list, so that
                // a click on the same type fills the list again.
                QTest::mouseClick(&Find<QPushButton>(dialog, "importAircraft"), Qt::LeftButton);
                selectedAfterReimport = static_cast<int>(tree(dialog).selectedItems().size());
                rowsAfterReimport = list(dialog).model()->rowCount();
                // A real click needs the item inside the viewport, and with many categories it may
                // be scrolled out of sight. The pointer from before the second import is still
                // good, because importing again adds to the tree and keeps its nodes.
                tree(dialog).scrollToItem(type);
                QTest::mouseClick(tree(dialog).viewport(), Qt::LeftButton, {},
                                  tree(dialog).visualItemRect(type).center());
                shownAfterReimport = rows(dialog);

                QTest::mouseClick(&Find<QPushButton>(dialog, "generateAirlines"), Qt::LeftButton);
                // back() on an empty vector is undefined. With no message the string stays empty
                // and the comparison after the window reports it.
                if (!messages.shown.empty()) {
                    airlinesMessage = QString::fromStdString(messages.shown.back().text);
                }
            });
        QCOMPARE(caption.value_or(ui_testing::kNoWindow), QStringLiteral("Aircraft"));

        // With a single category the order check below would prove nothing.
        QVERIFY(categories.size() > 1);
        QVERIFY(categories.contains(QStringLiteral("Unknown")));
        QStringList sorted = categories;
        sorted.sort(Qt::CaseInsensitive);
        QCOMPARE(categories, sorted);
        const QString folder = QStringLiteral("C:\\FS2002\\AIRCRAFT\\Velmora Caf\u00e9");
        QCOMPARE(shown, QStringList({"Caf\u00e9 Air|CAFE|V-CAFE|Velmora Test Jet Caf\u00e9 Air|" +
                                         folder + "\\aircraft.cfg|1",
                                     "House colours|VELMORA|V-CAFE|Velmora Test Jet House|" +
                                         folder + "\\aircraft.cfg|1"}));

        // The second import must drop both the selection and the rows. Had the type stayed
        // selected, clicking it would change no selection and the list would stay empty.
        QCOMPARE(selectedAfterReimport, 0);
        QCOMPARE(rowsAfterReimport, 0);
        QCOMPARE(shownAfterReimport, shown);

        QCOMPARE(airlinesMessage, QStringLiteral("airlines.cfg updated successfully."));
        const std::string airlines =
            testing_support::ReadFile(sample.root() / "Aircraft" / "airlines.cfg");
        // Both callsigns come from the atc_airline lines of the aircraft written above, so finding
        // them shows that the file was built from this import.
        QVERIFY(airlines.find("CAFE\r\n") != std::string::npos);
        QVERIFY(airlines.find("VELMORA\r\n") != std::string::npos);

        const QString status = Find<QLabel>(main, "aircraftStatus").text();
        // The pattern is anchored at both ends but leaves the numbers open, so a change in the
        // sample's size does not break the test.
        QVERIFY2(QRegularExpression(
                     QStringLiteral(
                         "^Import succeeded\\. \\d+ airlines, \\d+ models, \\d+ variations\\.$"))
                     .match(status)
                     .hasMatch(),
                 qPrintable(status));
        // Covers the whole run, both imports and the generation: a single warning or question
        // among the messages fails the test.
        for (const auto& message : messages.shown) {
            QVERIFY2(message.icon == MessageIcon::Information, message.text.c_str());
        }
    }

    // An import that fails part-way keeps the aircraft read so far and leaves
    // the button enabled; airlines.cfg must not be rebuilt from them.
    void airlinesFileOutlivesAFailedReimport() {
        testing_support::SampleInstallation sample({"--plans", "10"});
        testing_support::UsingSample using_(sample);
        const std::filesystem::path airlinesFile = sample.root() / "Aircraft" / "airlines.cfg";
        ui_testing::MessageRecorder messages;
        CMainDialog main(sample.workingFolder());
        std::string written;
        bool enabledAfterFailure = false;
        ui_testing::RunWithModal(
            [&] { QTest::mouseClick(&Find<QPushButton>(main, "aircraftImport"), Qt::LeftButton); },
            [&](QDialog& window) {
                auto& dialog = dynamic_cast<CAircraftDialog&>(window);
                QTest::mouseClick(&Find<QPushButton>(dialog, "importAircraft"), Qt::LeftButton);
                QTest::mouseClick(&Find<QPushButton>(dialog, "generateAirlines"), Qt::LeftButton);
                // Read after a good import and before the broken file exists, so it is the content
                // that must survive.
                written = testing_support::ReadFile(airlinesFile);
                // A file that opens but cannot be read, listed first.
                std::filesystem::create_directories(sample.root() / "Aircraft" / "!broken");
                // On Linux /proc/self/mem can be opened by its own process, but reading it from
                // the start fails because nothing is mapped at address zero. Unlike a file without
                // read permission, this also fails when the tests run as root.
                std::filesystem::create_symlink(
                    "/proc/self/mem", sample.root() / "Aircraft" / "!broken" / "aircraft.cfg");
                QTest::mouseClick(&Find<QPushButton>(dialog, "importAircraft"), Qt::LeftButton);
                // The button stays enabled after the failure, so what protects the file is the
                // check made when it is pressed, not the state of the button.
                enabledAfterFailure = Find<QPushButton>(dialog, "generateAirlines").isEnabled();
                // Drops what the earlier steps reported, so the count of one below is the refusal
                // alone.
                messages.shown.clear();
                QTest::mouseClick(&Find<QPushButton>(dialog, "generateAirlines"), Qt::LeftButton);
            });
        // Keeps the comparison of the file meaningful, since two empty strings would also be
        // equal.
        QVERIFY(!written.empty());
        QVERIFY(enabledAfterFailure);
        QCOMPARE(testing_support::ReadFile(airlinesFile), written);
        QCOMPARE(messages.shown.size(), size_t{1});
        QVERIFY(
            messages.shown[0].text.starts_with("The last aircraft import failed, so "
                                               "airlines.cfg was not changed"));
        QVERIFY(messages.shown[0].icon == MessageIcon::Warning);
    }

    // What the user unticks, a variation by its title or a whole category,
    // is in unticked.txt at once and stays unticked at the next import, in
    // a window opened anew; the rows of an unticked category cannot be
    // ticked one by one.
    void untickedAircraftStayUntickedAtTheNextImport() {
        testing_support::SampleInstallation sample({"--plans", "10"});
        testing_support::UsingSample using_(sample);
        ui_testing::MessageRecorder messages;
        CTrafficDatabase database;
        // Looks a title up through all categories. The explicit return type avoids a copy, so the
        // result refers into the catalogue and must not be kept across an import. qFatal does not
        // return, which is why nothing follows the loop.
        const auto entryOf = [&](const std::string& title) -> const AircraftEntry& {
            for (const AircraftModel& model : database.aircraftModels()) {
                if (const auto found = model.variations.find(title);
                    found != model.variations.end()) {
                    return found->second;
                }
            }
            qFatal("no variation %s", title.c_str());
        };
        std::string house;
        std::string category;
        // The first type of the first category, and the second category.
        const auto firstType = [](CAircraftDialog& dialog, int category) {
            return tree(dialog).topLevelItem(category)->child(0)->child(0);
        };
        {
            // This dialog lives only inside the block. The second one below starts with an empty
            // tree and its import replaces the catalogue, so flags that are still off afterwards
            // must come from unticked.txt.
            CAircraftDialog dialog(database.aircraftModels(), database.categories(),
                                   sample.workingFolder(), nullptr);
            dialog.show();
            ui_testing::Press(dialog, "importAircraft");
            QVERIFY(tree(dialog).topLevelItemCount() > 1);
            tree(dialog).setCurrentItem(firstType(dialog, 0));
            QAbstractItemModel& variations = *list(dialog).model();
            // Column 3 is the title, the key by which a single variation is remembered. It is read
            // from the view because the sample's titles are not fixed here.
            house = variations.index(0, 3).data().toString().toStdString();
            QVERIFY(variations.setData(variations.index(0, 0), Qt::Unchecked, Qt::CheckStateRole));
            category = tree(dialog).topLevelItem(1)->text(0).toStdString();
            // Changes the box in code, which raises the same itemChanged signal as a click. The
            // file is compared without any closing or saving step, so it has to be written on the
            // change itself.
            tree(dialog).topLevelItem(1)->setCheckState(0, Qt::Unchecked);
        }
        QVERIFY(messages.shown.empty());
        // The whole file is compared, CRLF line ends included. The category line comes first
        // although the variation was unticked before it, so the order in the file is not the order
        // of the clicks.
        QCOMPARE(testing_support::ReadFile(sample.work() / "unticked.txt"),
                 std::string("; Aircraft that Velmora leaves out of the AI traffic: the "
                             "categories and the variations\r\n; unticked in the aircraft "
                             "window, applied by every aircraft import of both programs.\r\n"
                             "category=") +
                     category + "\r\ntitle=" + house + "\r\n");

        CAircraftDialog dialog(database.aircraftModels(), database.categories(),
                               sample.workingFolder(), nullptr);
        dialog.show();
        ui_testing::Press(dialog, "importAircraft");
        QVERIFY(!entryOf(house).useForAi);
        size_t ofCategory = 0;
        for (const AircraftModel& model : database.aircraftModels()) {
            for (const auto& [title, entry] : model.variations) {
                // Checks both directions: what was unticked is off, and nothing else was turned
                // off with it.
                QVERIFY2(entry.useForAi == (model.category != category && title != house),
                         title.c_str());
                ofCategory += model.category == category;
            }
        }
        // Without this the loop would pass even if the category had vanished from the catalogue
        // and no variation of it had been checked.
        QVERIFY(ofCategory > 0);
        // The first category stays fully ticked although one of its variations is off: its box
        // stands for the category's own setting and does not sum up the rows below it.
        QCOMPARE(tree(dialog).topLevelItem(0)->checkState(0), Qt::Checked);
        QCOMPARE(node(dialog, {category})->checkState(0), Qt::Unchecked);
        tree(dialog).setCurrentItem(firstType(dialog, 0));
        // The check box is the last field of a row, hence section -1. value(0) gives an empty
        // string when there are no rows, so the comparison fails instead of reading past the end.
        QCOMPARE(rows(dialog).value(0).section(QLatin1Char('|'), -1), QStringLiteral("0"));

        // A row of the unticked category has no box of its own to tick.
        tree(dialog).setCurrentItem(firstType(dialog, 1));
        QAbstractItemModel& variations = *list(dialog).model();
        QVERIFY(variations.rowCount() > 0);
        // Both ways in are closed: the missing flag keeps the view from offering a box, and
        // setData refuses a change made directly on the model.
        QVERIFY(!(variations.flags(variations.index(0, 0)) & Qt::ItemIsUserCheckable));
        QVERIFY(!variations.setData(variations.index(0, 0), Qt::Checked, Qt::CheckStateRole));

        // Ticked again, the category's variations fly, and the file forgets it.
        node(dialog, {category})->setCheckState(0, Qt::Checked);
        for (const AircraftModel& model : database.aircraftModels()) {
            for (const auto& [title, entry] : model.variations) {
                QVERIFY2(entry.useForAi == (title != house), title.c_str());
            }
        }
        QVERIFY(testing_support::ReadFile(sample.work() / "unticked.txt").find("category=") ==
                std::string::npos);
    }

    // The first "Generate airlines.cfg" keeps the simulator's own list, later
    // ones leave that copy alone, and "Restore airlines.cfg" (offered while
    // it would change the file) puts it back after asking.
    void airlinesCfgOfTheSimulatorIsKeptAndPutBack() {
        testing_support::SampleInstallation sample({"--plans", "10"});
        testing_support::UsingSample using_(sample);
        ui_testing::MessageRecorder messages;
        const std::filesystem::path airlines = sample.root() / "Aircraft" / "airlines.cfg";
        const std::filesystem::path kept = sample.root() / "Aircraft" / "BACKUP_airlines.cfg";
        // Must be read before the first generation, which overwrites the file.
        const std::string own = testing_support::ReadFile(airlines);
        QVERIFY(!own.empty());
        CTrafficDatabase database;
        CAircraftDialog dialog(database.aircraftModels(), database.categories(),
                               sample.workingFolder(), nullptr);
        dialog.show();
        QPushButton& restore = Find<QPushButton>(dialog, "restoreAirlines");
        // No copy has been kept yet, so there is nothing to put back.
        QVERIFY(!restore.isEnabled());
        ui_testing::Press(dialog, "importAircraft");
        ui_testing::Press(dialog, "generateAirlines");
        const std::string generated = testing_support::ReadFile(airlines);
        // If both were equal, the comparison of the kept copy below could not tell the simulator's
        // list from the generated one.
        QVERIFY(generated != own);
        QCOMPARE(testing_support::ReadFile(kept), own);
        QVERIFY(restore.isEnabled());
        // Were the copy made again here, it would now hold the generated list and the simulator's
        // own would be lost.
        ui_testing::Press(dialog, "generateAirlines");
        QCOMPARE(testing_support::ReadFile(kept), own);

        messages.shown.clear();
        // The recorder answers the question box with no, so the file must keep the generated
        // content. The second press is answered with yes.
        messages.answer = false;
        ui_testing::Press(dialog, "restoreAirlines");
        QCOMPARE(testing_support::ReadFile(airlines), generated);
        messages.answer = true;
        ui_testing::Press(dialog, "restoreAirlines");
        QCOMPARE(testing_support::ReadFile(airlines), own);
        QCOMPARE(testing_support::ReadFile(kept), own);
        // The file equals the kept copy again, so restoring would change nothing and the button
        // goes off, although the copy itself stays on disk.
        QVERIFY(!restore.isEnabled());
        // The three are the question answered no, the question answered yes and the report of
        // success, which is why the last text is found at index 2.
        QCOMPARE(messages.shown.size(), size_t{3});
        QVERIFY(messages.shown[0].icon == MessageIcon::Question);
        QCOMPARE(messages.shown[2].text,
                 "The simulator's own airlines.cfg is back in "
                 "C:\\FS2002\\AIRCRAFT\\airlines.cfg.");
    }

  private:
    static QTreeWidget& tree(CAircraftDialog& dialog) { return Find<QTreeWidget>(dialog, "tree"); }
    static QTreeView& list(CAircraftDialog& dialog) { return Find<QTreeView>(dialog, "list"); }
    // Follows the texts down from the invisible root and takes the first exact match at each
    // level; an empty path gives the root itself. A missing node ends the program, so callers need
    // no null check. The texts are read as UTF-8 and compared with what the tree shows, so a raw
    // Windows-1252 byte would not match.
    static QTreeWidgetItem* node(CAircraftDialog& dialog, const std::vector<std::string>& path) {
        QTreeWidgetItem* found = tree(dialog).invisibleRootItem();
        for (const std::string& text : path) {
            QTreeWidgetItem* next = nullptr;
            for (int i = 0; i < found->childCount() && !next; ++i) {
                if (found->child(i)->text(0) == QString::fromStdString(text)) {
                    next = found->child(i);
                }
            }
            if (!next) {
                qFatal("no node %s", text.c_str());
            }
            found = next;
        }
        return found;
    }
    // Each row as its five columns and its check box (1 ticked), "|" between.
    static QStringList rows(CAircraftDialog& dialog) {
        return ui_testing::Rows(list(dialog), true);
    }
};

// Supplies main() with a QApplication, which widgets need, and runs the slots of the class. As the
// Q_OBJECT class is defined in a .cpp, the moc output has to be included here, after the class.
QTEST_MAIN(AircraftDialogTest)
#include "aircraft_dialog_test.moc"

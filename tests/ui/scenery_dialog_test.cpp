/*
 * Checks the scenery window's tree of region, country, state, city and airport against directories
 * built by hand and against a generated sample installation. The first three tests build the
 * window directly on a small directory and call its fill method, while the last reaches it through
 * the main window's button and clicks both commands. Expected trees are compared as text or as
 * flattened lists of depth, picture number and caption, made by the recursive helpers before the
 * class. In the last test the expected counts and regions are read from the sample's own report,
 * so no number of airports is fixed here.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QLocale>
#include <QtTest>
#include <functional>
#include <map>
#include <regex>

#include "airports/scenery_dialog.h"
#include "app/main_dialog.h"
#include "tests/support/programs.h"
#include "tests/ui/ui_test_support.h"

using ui_testing::Find;

namespace {

// The tree as text: one line per item, indented by depth, with its picture's
// number in the image list.
QString TreeOutline(const QTreeWidgetItem* node, const ImageList& images, int depth = 0) {
    QString outline;
    for (int i = 0; i < node->childCount(); ++i) {
        const QTreeWidgetItem* child = node->child(i);
        // Icons are matched by cache key, which copies of one icon share, so this works only where
        // the window was given the very same `images`. An item whose picture is not in the list
        // prints -1.
        int image = -1;
        for (int j = 0; j < images.size(); ++j) {
            if (images[j].cacheKey() == child->icon(0).cacheKey()) {
                image = j;
            }
        }
        outline += QString(depth * 2, QLatin1Char(' ')) + child->text(0) + QLatin1Char(' ') +
                   QString::number(image) + QLatin1Char('\n');
        outline += TreeOutline(child, images, depth + 1);
    }
    return outline;
}

// Plain values copied out of a tree item, so two states of the tree can be compared after the
// window has moved on. An `image` of -1 means the picture matched none in the list.
struct TreeItem {
    int depth;
    int image;
    QString text;
};

// Every item of the tree in the order shown, with its depth and the number
// of its picture in `images`, recognised by what it looks like: the window
// has the main window's own copy of the pictures.
void Flatten(const QTreeWidgetItem* node, const ImageList& images, int depth,
             std::vector<TreeItem>& items, std::map<qint64, int>& known) {
    for (int i = 0; i < node->childCount(); ++i) {
        const QTreeWidgetItem* child = node->child(i);
        const QIcon icon = child->icon(0);
        // `known` remembers the number found for each icon's cache key, so the pixel comparison
        // runs once for each distinct icon instead of once for each item. A failed search is
        // remembered too, as -1.
        auto found = known.find(icon.cacheKey());
        if (found == known.end()) {
            int image = -1;
            for (int j = 0; j < images.size(); ++j) {
                // Icons loaded separately have different cache keys even when they look alike, so
                // the 16 pixel images are compared by content.
                if (images[j].pixmap(16).toImage() == icon.pixmap(16).toImage()) {
                    image = j;
                }
            }
            found = known.emplace(icon.cacheKey(), image).first;
        }
        // The item goes in before its children, which gives the order from top to bottom of a
        // fully opened tree.
        items.push_back({depth, found->second, child->text(0)});
        Flatten(child, images, depth + 1, items, known);
    }
}

}  // namespace

class SceneryDialogTest : public QObject {
    Q_OBJECT

  private slots:
    // QtTest runs this before each test slot, so no test starts with settings left by the one
    // before.
    void init() { ui_testing::ForgetSettings(); }

    // Even with airports in the directory the tree starts empty: only the two
    // commands fill it.
    void opensWithAnEmptyTree() {
        // The directory and the images are declared before the dialog, so they are destroyed after
        // it.
        AirportDirectory directory;
        directory.AddAirport("Europe", "France", "", "Paris", "Orly", "LFPO");
        const ImageList images = LoadTreeImages();
        CSceneryDialog dialog(directory, images, ui_testing::kNoStageFolder, nullptr);
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Scenery"));
        QCOMPARE(dialog.statusText(), std::string());
        QCOMPARE(Find<QTreeWidget>(dialog, "directoryTree").topLevelItemCount(), 0);
        QVERIFY(Find<QLineEdit>(dialog, "statusBox").isReadOnly());
        QCOMPARE(Find<QLineEdit>(dialog, "statusBox").text(), QString());
        QCOMPARE(Find<QLabel>(dialog, "helpText").text(),
                 QStringLiteral("This dialog window imports the Airport and Facility Directory "
                                "from the Flight simulator directory. The process is a little "
                                "slow. After AFD is imported, it is cached (in sccache.txt file) "
                                "so that during subsequent runs you do not have to wait that "
                                "long. Load from the cached file is much faster."));
        const struct {
            const char* id;
            const char* caption;
        } buttons[] = {
            {"importFromFs", "Import from FS"}, {"loadCached", "Load Cached"}, {"close", "Close"}};
        for (const auto& b : buttons) {
            const QPushButton& button = Find<QPushButton>(dialog, b.id);
            QCOMPARE(ui_testing::WithoutMnemonic(button.text()), QString::fromLatin1(b.caption));
            QVERIFY(button.isEnabled());
        }
        QVERIFY(Find<QPushButton>(dialog, "close").isDefault());
        // The airport is still in the directory, so the empty tree above does not come from an
        // emptied directory.
        QCOMPARE(directory.CountDirectory().airports, size_t{1});
    }

    // Key order at every level; a state named "Default" gets no item and its
    // cities stand below the country, at the state's place.
    void directoryTreeByLevelWithItsPictures() {
        // Orly is added before Charles de Gaulle and Corse before Alsace, the reverse of the
        // expected order, so a tree in order of insertion would fail.
        AirportDirectory directory;
        directory.AddAirport("Europe", "France", "", "Paris", "Orly", "LFPO");
        directory.AddAirport("Europe", "France", "", "Paris", "Charles de Gaulle", "LFPG");
        directory.AddAirport("Europe", "France", "Corse", "Ajaccio", "Campo dell'Oro", "LFKJ");
        directory.AddAirport("Europe", "France", "Alsace", "Strasbourg", "Entzheim", "LFST");
        // The names are bytes with 0xE9 for the accented e, and the tree must show them as U+00E9.
        // The literals are split because a hex escape takes in every hex digit after it: the b, e
        // and c of "bec" or the a of "al" would otherwise become part of the number.
        directory.AddAirport("North America", "Canada",
                             "Qu\xe9"
                             "bec",
                             "Montr\xe9"
                             "al",
                             "Montr\xe9"
                             "al Trudeau",
                             "CYUL");
        const ImageList images = LoadTreeImages();
        CSceneryDialog dialog(directory, images, ui_testing::kNoStageFolder, nullptr);

        dialog.FillDirectoryTree();
        // Paris was added with an empty state. It stands at depth 2 with the city picture 3, after
        // Corse, which is where "Default" falls in key order, and its airports move up to depth 3.
        const QString expected = QStringLiteral(
            "Europe 0\n"
            "  France 1\n"
            "    Alsace 2\n"
            "      Strasbourg 3\n"
            "        Entzheim (LFST) 4\n"
            "    Corse 2\n"
            "      Ajaccio 3\n"
            "        Campo dell'Oro (LFKJ) 4\n"
            "    Paris 3\n"
            "      Charles de Gaulle (LFPG) 4\n"
            "      Orly (LFPO) 4\n"
            "North America 0\n"
            "  Canada 1\n"
            "    Qu\u00e9bec 2\n"
            "      Montr\u00e9al 3\n"
            "        Montr\u00e9al Trudeau (CYUL) 4\n");
        QTreeWidget& tree = Find<QTreeWidget>(dialog, "directoryTree");
        QCOMPARE(TreeOutline(tree.invisibleRootItem(), images), expected);

        // Each picture is drawn for a screen at 200 % too, not blown up:
        // six different pictures at 32 pixels.
        for (const QIcon& image : images) {
            // Asking for a 32 pixel pixmap would not prove this alone, since an icon can scale a
            // larger picture down to that size.
            QVERIFY(image.availableSizes().contains(QSize(32, 32)));
        }
        QSet<QByteArray> drawn;
        for (const QIcon& image : images) {
            const QImage picture = image.pixmap(QSize(32, 32)).toImage();
            QCOMPARE(picture.size(), QSize(32, 32));
            // The byte array copies the pixels, so it stays valid after `picture` is gone. Equal
            // pictures fall together in the set, and its size matches the list only if all differ.
            drawn.insert(QByteArray(reinterpret_cast<const char*>(picture.constBits()),
                                    picture.sizeInBytes()));
        }
        QCOMPARE(drawn.size(), images.size());

        // Filled again, the tree is what it was, not twice as big.
        dialog.FillDirectoryTree();
        QCOMPARE(TreeOutline(tree.invisibleRootItem(), images), expected);
    }

    // The filter box finds airports by ICAO id or name and shows them with
    // their region, country, state and city, opened; a region's or a
    // country's name finds nothing. A new fill keeps the filter.
    void filterShowsTheMatchingAirportsWithTheirPlaces() {
        AirportDirectory directory;
        directory.AddAirport("Europe", "France", "", "Paris", "Orly", "LFPO");
        directory.AddAirport("Europe", "France", "", "Paris", "Charles de Gaulle", "LFPG");
        directory.AddAirport("Europe", "France", "Alsace", "Strasbourg", "Entzheim", "LFST");
        directory.AddAirport("North America", "Canada", "Quebec", "Montreal", "Trudeau", "CYUL");
        const ImageList images = LoadTreeImages();
        CSceneryDialog dialog(directory, images, ui_testing::kNoStageFolder, nullptr);
        dialog.FillDirectoryTree();
        QTreeWidget& tree = Find<QTreeWidget>(dialog, "directoryTree");
        QLineEdit& filter = Find<QLineEdit>(dialog, "airportFilter");
        // Each shown item, indented by depth, "+" when opened.
        const auto shown = [&tree] {
            QStringList lines;
            // A std::function, because the lambda has to call itself by name. It skips a hidden
            // item with everything below it, but goes into closed items, so a line here need not
            // be visible on the screen.
            std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item,
                                                                  int depth) {
                for (int i = 0; i < item->childCount(); ++i) {
                    QTreeWidgetItem* child = item->child(i);
                    if (!child->isHidden()) {
                        lines << QString(depth * 2, QLatin1Char(' ')) + child->text(0) +
                                     (child->isExpanded() ? QStringLiteral(" +") : QString());
                        walk(child, depth + 1);
                    }
                }
            };
            walk(tree.invisibleRootItem(), 0);
            return lines;
        };
        // Taken before any filter is typed, with the marks for opened items, so the last check
        // also requires that clearing the filter brings back which items were open.
        const QStringList all = shown();
        // "lfp" finds LFPG and LFPO but not LFST, and "ENTZ" finds Entzheim by name, both in a
        // different case from the data. "France" expects no line at all, not even the country
        // itself.
        const struct {
            const char* text;
            QStringList lines;
        } cases[] = {
            {"lfp", {"Europe +", "  France +", "    Paris +", "      Charles de Gaulle (LFPG)",
                     "      Orly (LFPO)"}},
            {"ENTZ", {"Europe +", "  France +", "    Alsace +", "      Strasbourg +",
                      "        Entzheim (LFST)"}},
            {"cyul", {"North America +", "  Canada +", "    Quebec +", "      Montreal +",
                      "        Trudeau (CYUL)"}},
            {"France", {}},
        };
        // The filter is not cleared between cases, so each one must also show again what the last
        // one hid: "cyul" needs North America, which "ENTZ" had hidden.
        for (const auto& c : cases) {
            filter.setText(QString::fromLatin1(c.text));
            QCOMPARE(shown(), c.lines);
        }
        filter.setText(QStringLiteral("orly"));
        // A tree filled anew keeps the filter.
        dialog.FillDirectoryTree();
        // The four are Europe, France, Paris and Orly (LFPO); with nothing hidden there would be
        // 13.
        QCOMPARE(shown().size(), 4);
        filter.clear();
        QCOMPARE(shown(), all);
    }

    // Both commands on the sample installation, through the main window:
    // the import disassembles every region's file, the cache load gives the
    // same tree, no state is called "Default", and the main window shows the
    // counts.
    void importFromFsAndLoadCachedOnTheSampleInstallation() {
        testing_support::SampleInstallation sample({"--plans", "10"});
        testing_support::UsingSample using_(sample);
        std::smatch counts;
        // Kept in a named string because `counts` and the iterators below point into its text.
        const std::string report = sample.report();
        QVERIFY(
            std::regex_search(report, counts, std::regex("Airports: (\\d+) in (\\d+) regions")));
        const int airports = std::stoi(counts[1]);
        QStringList regions;
        // Matches a line such as "  Europe: 12 (AFD_" and captures "Europe". The match ends before
        // the end of the line, which leaves the next newline free to begin the next match.
        const std::regex regionLine("\n  ([^:\n]+): \\d+ \\(AFD_");
        for (auto line = std::sregex_iterator(report.begin(), report.end(), regionLine);
             line != std::sregex_iterator(); ++line) {
            regions << QString::fromStdString((*line)[1]);
        }
        // Guards the pattern above: the region lines it found must be as many as the report's
        // summary says.
        QCOMPARE(regions.size(), std::stoi(counts[2]));

        ui_testing::MessageRecorder messages;
        CMainDialog main(sample.workingFolder());
        // The callback only collects results here, and they are checked after the window closes. A
        // failing QCOMPARE inside the lambda would return from the lambda alone and let the test
        // go on.
        std::vector<TreeItem> imported;
        std::vector<TreeItem> cached;
        QString afterImport;
        QString afterLoad;
        QString resultAfterImport;
        QString resultAfterLoad;
        const auto caption = ui_testing::RunWithModal(
            [&] { QTest::mouseClick(&Find<QPushButton>(main, "sceneryImport"), Qt::LeftButton); },
            [&](QDialog& window) {
                // A cast to a reference throws if another dialog came up, instead of giving a null
                // pointer.
                auto& dialog = dynamic_cast<CSceneryDialog&>(window);
                QTreeWidget& tree = Find<QTreeWidget>(dialog, "directoryTree");
                const ImageList images = LoadTreeImages();
                // Shared by both Flatten calls, so icons recognised after the import need no
                // second comparison after the cache load.
                std::map<qint64, int> known;
                QTest::mouseClick(&Find<QPushButton>(dialog, "importFromFs"), Qt::LeftButton);
                // Texts and tree are read before the next click, because loading from the cache
                // replaces them.
                afterImport = Find<QLineEdit>(dialog, "statusBox").text();
                resultAfterImport = Find<QLineEdit>(dialog, "resultLine").text();
                Flatten(tree.invisibleRootItem(), images, 0, imported, known);
                QTest::mouseClick(&Find<QPushButton>(dialog, "loadCached"), Qt::LeftButton);
                afterLoad = Find<QLineEdit>(dialog, "statusBox").text();
                resultAfterLoad = Find<QLineEdit>(dialog, "resultLine").text();
                Flatten(tree.invisibleRootItem(), images, 0, cached, known);
            });
        // With no window there is no caption, and the placeholder makes the comparison fail with a
        // readable text.
        QCOMPARE(caption.value_or(ui_testing::kNoWindow), QStringLiteral("Scenery"));
        QCOMPARE(afterImport, QStringLiteral("Import succeeded."));
        QCOMPARE(afterLoad, QStringLiteral("Completed."));
        QVERIFY(std::filesystem::exists(sample.work() / "sccache.txt"));

        QStringList topLevel;
        int airportItems = 0;
        int countryItems = 0;
        bool cityBelowCountry = false;
        for (size_t i = 0; i < imported.size(); ++i) {
            const TreeItem& item = imported[i];
            QVERIFY2(item.text != QStringLiteral("Default"), qPrintable(item.text));
            // Rejects -1, a picture that was not recognised, as well as numbers beyond 4, the
            // airport picture.
            QVERIFY2(item.image >= 0 && item.image <= 4, qPrintable(item.text));
            if (item.depth == 0) {
                topLevel << item.text;
            }
            // The comparisons add 0 or 1, so these count items by picture: 1 for a country, 4 for
            // an airport.
            countryItems += item.image == 1;
            airportItems += item.image == 4;
            // A city normally stands at depth 3 below its state. One at depth 2 shows that the
            // sample really has a country with cities directly below it, so the check for
            // "Default" above has something to test.
            cityBelowCountry = cityBelowCountry || (item.depth == 2 && item.image == 3);
        }
        // Compares order as well as names, so the report and the tree must list the regions alike.
        QCOMPARE(topLevel, regions);
        QCOMPARE(airportItems, airports);
        QVERIFY(cityBelowCountry);

        // Must come before the loop: it ends the test on different sizes, which keeps `cached[i]`
        // within bounds.
        QCOMPARE(cached.size(), imported.size());
        for (size_t i = 0; i < imported.size(); ++i) {
            QCOMPARE(cached[i].text, imported[i].text);
            QCOMPARE(cached[i].depth, imported[i].depth);
            QCOMPARE(cached[i].image, imported[i].image);
        }
        // The window shows what the main window will, as soon as it is known.
        // With the desktop's thousands separators.
        const QString result = QStringLiteral("Import completed. %1 airports in %2 countries")
                                   .arg(QLocale().toString(airports))
                                   .arg(countryItems);
        QCOMPARE(resultAfterImport, result);
        QCOMPARE(resultAfterLoad, result);
        // Read from the main window after the scenery window has closed, so the result must have
        // been passed on.
        QCOMPARE(Find<QLabel>(main, "sceneryStatus").text(), result);
        QCOMPARE(messages.shown.size(), size_t{0});
    }

  private:
};

// Supplies a main() with a QApplication, which widgets need. The include after it brings in the
// moc code for the Q_OBJECT class, which is needed because the class is defined in a source file
// and not in a header.
QTEST_MAIN(SceneryDialogTest)
#include "scenery_dialog_test.moc"

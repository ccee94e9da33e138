#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

#include "airports/scenery_dialog.h"
#include "tests/ui/ui_test_support.h"

namespace {

// The tree as text: one line per item, indented by depth, with its picture's
// number in the image list.
QString TreeOutline(const QTreeWidgetItem* node, const ImageList& images, int depth = 0) {
    QString outline;
    for (int i = 0; i < node->childCount(); ++i) {
        const QTreeWidgetItem* child = node->child(i);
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

}  // namespace

class SceneryDialogTest : public QObject {
    Q_OBJECT

  private slots:
    // Even with airports in the directory the tree starts empty: only the two
    // commands fill it.
    void opensWithAnEmptyTree() {
        AirportDirectory directory;
        directory.AddAirport("Europe", "France", "", "Paris", "Orly", "LFPO");
        const ImageList images = LoadTreeImages();
        CSceneryDialog dialog(directory, images, nullptr);
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Scenery"));
        QCOMPARE(dialog.statusText(), std::string());
        QCOMPARE(find<QTreeWidget>(dialog, "1009").topLevelItemCount(), 0);
        QVERIFY(find<QLineEdit>(dialog, "1008").isReadOnly());
        QCOMPARE(find<QLineEdit>(dialog, "1008").text(), QString());
        QCOMPARE(find<QLabel>(dialog, "1011").text(),
                 QStringLiteral("This dialog window imports the Airport and Facillity Directory "
                                "from the Flight simulator directory. The process is a little "
                                "slow. After AFD is imported, it is cached (in sccache.txt file) "
                                "so that during subsequent runs you do not have to wait that "
                                "long. Load from the cahed file is much faster."));
        const struct {
            const char* id;
            const char* caption;
        } buttons[] = {{"1006", "Import from FS"}, {"1007", "Load Cached"}, {"1", "Close"}};
        for (const auto& b : buttons) {
            const QPushButton& button = find<QPushButton>(dialog, b.id);
            QCOMPARE(button.text(), QString::fromLatin1(b.caption));
            QVERIFY(button.isEnabled());
        }
        QVERIFY(find<QPushButton>(dialog, "1").isDefault());
        QCOMPARE(directory.CountDirectory().airports, size_t{1});
    }

    // Key order at every level; a state named "Default" gets no item and its
    // cities stand below the country, at the state's place.
    void directoryTreeByLevelWithItsPictures() {
        AirportDirectory directory;
        directory.AddAirport("Europe", "France", "", "Paris", "Orly", "LFPO");
        directory.AddAirport("Europe", "France", "", "Paris", "Charles de Gaulle", "LFPG");
        directory.AddAirport("Europe", "France", "Corse", "Ajaccio", "Campo dell'Oro", "LFKJ");
        directory.AddAirport("Europe", "France", "Alsace", "Strasbourg", "Entzheim", "LFST");
        directory.AddAirport("North America", "Canada",
                             "Qu\xe9"
                             "bec",
                             "Montr\xe9"
                             "al",
                             "Montr\xe9"
                             "al Trudeau",
                             "CYUL");
        const ImageList images = LoadTreeImages();
        CSceneryDialog dialog(directory, images, nullptr);

        dialog.FillDirectoryTree();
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
        QTreeWidget& tree = find<QTreeWidget>(dialog, "1009");
        QCOMPARE(TreeOutline(tree.invisibleRootItem(), images), expected);

        dialog.DeleteAllTreeItems();
        QCOMPARE(tree.topLevelItemCount(), 0);
        dialog.FillDirectoryTree();
        QCOMPARE(TreeOutline(tree.invisibleRootItem(), images), expected);
    }

  private:
    template <class Widget>
    static Widget& find(CSceneryDialog& dialog, const char* name) {
        auto* widget = dialog.findChild<Widget*>(QString::fromLatin1(name));
        if (!widget) {
            qFatal("no control %s", name);
        }
        return *widget;
    }
};

QTEST_MAIN(SceneryDialogTest)
#include "scenery_dialog_test.moc"

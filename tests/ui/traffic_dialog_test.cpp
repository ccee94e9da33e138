#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QtTest>

#include "tests/ui/ui_test_support.h"
#include "traffic/traffic_dialog.h"

class TrafficDialogTest : public QObject {
    Q_OBJECT

  private slots:
    void opensEmptyWithTheCompilerHidden() {
        CTrafficDatabase database;
        CTraffic dialog(database, nullptr);
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("AI Traffic"));
        QCOMPARE(dialog.statusText(), std::string());
        QCOMPARE(find<QTreeView>(dialog, "airportList").model()->rowCount(), 0);
        QCOMPARE(find<QLineEdit>(dialog, "progressLine").text(), QString());
        QVERIFY(find<QLineEdit>(dialog, "progressLine").isReadOnly());
        QCOMPARE(find<QLabel>(dialog, "helpText").text(),
                 QStringLiteral("This dialog imports the contents of traffic.bgl file that "
                                "contains FS AI traffic."));
        QVERIFY(find<QPushButton>(dialog, "import").isEnabled());
        QVERIFY(find<QPushButton>(dialog, "close").isEnabled());

        QVERIFY(find<QCheckBox>(dialog, "hideCompiler").isChecked());
        QVERIFY(dialog.HideCompiler());
        QTest::mouseClick(&find<QCheckBox>(dialog, "hideCompiler"), Qt::LeftButton);
        QVERIFY(!dialog.HideCompiler());

        QTreeView& list = find<QTreeView>(dialog, "airportList");
        const QStringList headings = {"Airport", "Country", "Fl. freq."};
        const int width = list.viewport()->width() / 3 - 1;
        for (int column = 0; column < headings.size(); ++column) {
            QCOMPARE(list.model()->headerData(column, Qt::Horizontal).toString(), headings[column]);
            QCOMPARE(list.columnWidth(column), width);
        }
        QVERIFY(!list.header()->sectionsClickable());
    }

    // The busiest airport first; equal counts stay side by side in the order
    // they came; an airport unknown to the directory has empty names.
    void airportsSortedByTheirLegCountLargestFirst() {
        CTrafficDatabase database;
        CTraffic dialog(database, nullptr);
        dialog.AddAirportRow("Charles de Gaulle", "France", 12);
        dialog.AddAirportRow("", "", 3);
        dialog.AddAirportRow("London Heathrow", "United Kingdom", 40);
        dialog.AddAirportRow("Orly", "France", 12);
        dialog.AddAirportRow("Z\xfcrich", "Switzerland", 9);
        dialog.SortAirportList();
        QCOMPARE(rows(dialog),
                 QStringList({"London Heathrow|United Kingdom|40", "Charles de Gaulle|France|12",
                              "Orly|France|12", "Z\u00fcrich|Switzerland|9", "||3"}));

        // A second import starts from an empty list.
        dialog.ClearAirportList();
        dialog.AddAirportRow("Orly", "France", 1);
        dialog.SortAirportList();
        QCOMPARE(rows(dialog), QStringList({"Orly|France|1"}));
    }

  private:
    template <class Widget>
    static Widget& find(CTraffic& dialog, const char* name) {
        auto* widget = dialog.findChild<Widget*>(QString::fromLatin1(name));
        if (!widget) {
            qFatal("no control %s", name);
        }
        return *widget;
    }
    static QStringList rows(CTraffic& dialog) {
        const QAbstractItemModel* model = find<QTreeView>(dialog, "airportList").model();
        QStringList shown;
        for (int row = 0; row < model->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < model->columnCount(); ++column) {
                cells << model->index(row, column).data().toString();
            }
            shown << cells.join(QLatin1Char('|'));
        }
        return shown;
    }
};

QTEST_MAIN(TrafficDialogTest)
#include "traffic_dialog_test.moc"

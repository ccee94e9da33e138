#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QToolTip>
#include <QTreeView>
#include <QtTest>

#include "generation/coverage_map.h"
#include "generation/summary_dialog.h"
#include "tests/ui/ui_test_support.h"

using testing_support::TempDir;
using ui_testing::Find;

namespace {

// Three airports a quarter of the world apart, one more only in the data,
// and one of the traffic the data lack. On a map of 360 by 180 pixels a
// degree is a pixel, and 0, 0 is the middle.
const char kPositions[] =
    "icao,name,city,state,country,region,latitude,longitude,elevation_ft,size\n"
    "MIDL,Middle,,,Nullland,Africa,0,0,10,large\n"
    "NWST,\"North, West\",,,Westland,America,45,-90,10,large\n"
    "SEST,South East,,,Eastland,Oceania,-45,90,10,medium\n"
    "ONLY,Only in the data,,,Westland,America,60.5,0.5,10,medium\n";

std::vector<AirportCoverage> Traffic() {
    return {
        {"MIDL", {3, 0, 0, 0}},
        {"NWST", {0, 1, 0, 1}},
        {"SEST", {1200, 600, 600, 0}},
        {"GONE", {1, 0, 0, 0}},
    };
}

AirportPositions Positions(const TempDir& temp) {
    testing_support::WriteFile(temp / "airports.csv", kPositions);
    AirportPositions positions;
    std::string error;
    if (!LoadAirportPositions(temp / "airports.csv", positions, error)) {
        qFatal("%s", error.c_str());
    }
    return positions;
}

QRgb At(const QImage& image, int x, int y) {
    return image.pixel(x, y) & 0xFFFFFF;
}

}  // namespace

class CoverageMapTest : public QObject {
    Q_OBJECT

  private slots:
    void init() { ui_testing::ForgetSettings(); }

    // Every airport at its pixel in the colour of its national share; the
    // airport only in the data in light grey; the one the data lack counted.
    void drawsTheAirportsAtTheirPositionsInTheirColours() {
        TempDir temp;
        CoverageMap map(Traffic(), Positions(temp), nullptr);
        map.resize(360, 180);
        map.show();
        QVERIFY(QTest::qWaitForWindowExposed(&map));
        QCOMPARE(map.unplaced(), 1);
        const QImage picture = map.grab().toImage();
        QCOMPARE(picture.size(), QSize(360, 180));
        QCOMPARE(At(picture, 180, 90), NationalShareRgb(3, 3));
        QCOMPARE(At(picture, 180, 90), OutcomeRgb(FlightOutcome::National));
        QCOMPARE(At(picture, 90, 45), OutcomeRgb(FlightOutcome::NoReplacement));
        QCOMPARE(At(picture, 270, 135), NationalShareRgb(1200, 2400));
        // The data's own airport, drawn small and grey over the sea.
        const QColor only = QColor(At(picture, 180, 29));
        QVERIFY2(only.saturation() < 20 && only.value() < 0xF0, qPrintable(only.name()));
        const QColor sea = QColor(At(picture, 10, 170));
        QVERIFY(sea.value() > 0xF0);
    }

    // Hovering names the airport with its counts, the separators of the
    // desktop's locale in them; elsewhere it names nothing.
    void hoveringNamesTheAirportAndItsCounts() {
        TempDir temp;
        CoverageMap map(Traffic(), Positions(temp), nullptr);
        map.resize(360, 180);
        map.show();
        QVERIFY(QTest::qWaitForWindowExposed(&map));
        const QLocale locale;
        QCOMPARE(map.TextAt({271, 134}),
                 QStringLiteral("SEST South East, Eastland\n%1 flights\nNational: %2\n"
                                "Worldwide: 600\nGeneral aviation: 600\nNo replacement: 0")
                     .arg(locale.toString(2400), locale.toString(1200)));
        QCOMPARE(map.TextAt({90, 45}).section(QLatin1Char('\n'), 0, 1),
                 QStringLiteral("NWST North, West, Westland\n2 flights"));
        QCOMPARE(map.TextAt({20, 20}), QString());

        QTest::mouseMove(&map, {180, 90});
        QHelpEvent hover(QEvent::ToolTip, {180, 90}, map.mapToGlobal(QPoint(180, 90)));
        QApplication::sendEvent(&map, &hover);
        QTRY_COMPARE(QToolTip::text().section(QLatin1Char('\n'), 0, 0),
                     QStringLiteral("MIDL Middle, Nullland"));
    }

    // The wheel zooms about the cursor, which stays on its airport; a drag
    // moves the map with the mouse.
    void zoomsWithTheWheelAndPansByDragging() {
        TempDir temp;
        CoverageMap map(Traffic(), Positions(temp), nullptr);
        map.resize(360, 180);
        map.show();
        QVERIFY(QTest::qWaitForWindowExposed(&map));
        const QPoint northWest(90, 45);
        QWheelEvent wheel(northWest, map.mapToGlobal(northWest), {}, {0, 240}, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&map, &wheel);
        QVERIFY(map.view().zoom() > 1.5);
        QVERIFY(map.TextAt(northWest).startsWith(QStringLiteral("NWST")));
        // The middle went away from the cursor, farther than before.
        const MapPoint middle = map.view().ToPixels({0, 0});
        QVERIFY(middle.x > 180 + 10);

        QTest::mousePress(&map, Qt::LeftButton, {}, {100, 100});
        QTest::mouseMove(&map, {140, 110});
        QTest::mouseRelease(&map, Qt::LeftButton, {}, {140, 110});
        QCOMPARE(map.view().ToPixels({0, 0}).x, middle.x + 40);
        QCOMPARE(map.view().ToPixels({0, 0}).y, middle.y + 10);
    }

    // The picture saved is the map as shown; a folder that is not there
    // gets a reason naming the file, and no file.
    void savesThePictureAsPng() {
        TempDir temp;
        CoverageMap map(Traffic(), Positions(temp), nullptr);
        map.resize(360, 180);
        map.show();
        QVERIFY(QTest::qWaitForWindowExposed(&map));
        QString error;
        const QString path = QString::fromStdString((temp / "map.png").string());
        QVERIFY2(map.SavePicture(path, error), qPrintable(error));
        QImage saved;
        QVERIFY(saved.load(path, "PNG"));
        QCOMPARE(saved.size(), QSize(360, 180));
        QCOMPARE(At(saved, 180, 90), OutcomeRgb(FlightOutcome::National));

        const QString nowhere = QString::fromStdString((temp / "gone" / "map.png").string());
        QVERIFY(!map.SavePicture(nowhere, error));
        QVERIFY2(error.contains(nowhere), qPrintable(error));
    }

    // The summary window says under its map how many airports it could not
    // place; without the airport data it says why, and the rest works.
    void theSummaryWindowNamesWhatItsMapLacks() {
        TempDir temp;
        Positions(temp);
        CoverageSummary summary;
        summary.totals = {1204, 601, 600, 1};
        summary.installNext = {{"Jet", "Eastland", 1200, 1, {"EAST"}}};
        summary.airports = Traffic();

        CSummaryDlg placed(summary, nullptr, temp / "airports.csv");
        placed.show();
        QVERIFY(
            Find<QLabel>(placed, "mapNote")
                .text()
                .startsWith(QStringLiteral("4 airports; 1 not in the airport data, not shown.")));
        QVERIFY(Find<QPushButton>(placed, "savePicture").isEnabled());
        QString error;
        QVERIFY2(placed.SavePicture(QString::fromStdString((temp / "map.png").string()), error),
                 qPrintable(error));

        CSummaryDlg missing(summary, nullptr, temp / "missing.csv");
        missing.show();
        const QString note = Find<QLabel>(missing, "mapNote").text();
        QVERIFY2(note.startsWith(QStringLiteral("No map: cannot open ")) &&
                     note.contains(QString::fromStdString((temp / "missing.csv").string())),
                 qPrintable(note));
        QVERIFY(missing.findChildren<CoverageMap*>().isEmpty());
        QVERIFY(!Find<QPushButton>(missing, "savePicture").isEnabled());
        QVERIFY(!missing.SavePicture(QString::fromStdString((temp / "no.png").string()), error));
        QCOMPARE(Find<QTreeView>(missing, "installList").model()->rowCount(), 1);
    }
};

QTEST_MAIN(CoverageMapTest)
#include "coverage_map_test.moc"

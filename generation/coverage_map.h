#pragma once

#include <QPoint>
#include <QString>
#include <QWidget>
#include <vector>

#include "airports/airport_positions.h"
#include "generation/coverage.h"
#include "generation/map_geometry.h"

// A world map of the airports the traffic visits, each at its position,
// coloured by the share of national liveries among the flights touching it
// and sized by those flights, over every airport of the bundled data in light
// grey. The wheel zooms about the cursor, dragging pans, and hovering an
// airport names it with its counts.
class CoverageMap : public QWidget {
    Q_OBJECT

  public:
    // `positions` place and name the airports; those of `airports` it lacks
    // are left out (see unplaced()). Both are copied.
    CoverageMap(const std::vector<AirportCoverage>& airports, const AirportPositions& positions,
                QWidget* parent);

    // The traffic's airports the data cannot place.
    int unplaced() const { return unplaced_; }
    // What hovering at `pixel` shows: the airport whose mark is there (the
    // smallest, where marks overlap), or nothing.
    QString TextAt(const QPoint& pixel) const;
    // The map as drawn now, as a PNG file; false with a reason naming the
    // file.
    bool SavePicture(const QString& path, QString& error);

    const MapView& view() const { return view_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

  private:
    struct Mark {
        AirportCoverage airport;
        const AirportPosition* named;  // in positions_
        GeoPoint position;
        double radius = 0;  // at zoom 1, in pixels of the widget
    };

    double Radius(const Mark& mark) const;
    void SizeMarks();

    AirportPositions positions_;
    std::vector<GeoPoint> background_;
    // The largest first, so that small ones are drawn over them.
    std::vector<Mark> marks_;
    int mostFlights_ = 0;
    int unplaced_ = 0;
    MapView view_;
    bool dragging_ = false;
    QPoint dragFrom_;
};

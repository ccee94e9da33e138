/*
 * Draws a plain dot for each airport of the bundled data and, over the dots, a coloured disc for
 * each placed airport with traffic. The constructor settles the marks and their order once;
 * afterwards only the view, the radii and the drag state change. Painting and hover lookup both go
 * through Pixel() and Radius(), so the tooltip follows what is on screen. The wheel and drag
 * handlers alter view_ and then ask for a repaint.
 */
#include "generation/coverage_map.h"

#include <QBuffer>
#include <QHelpEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "simulator/file_io.h"
#include "ui/file_names.h"
#include "ui/qt_message_presenter.h"

namespace {

// Neither this nor kLand carries alpha, so both need QColor's constructor, which ignores it;
// QColor::fromRgba would make them fully transparent.
constexpr QRgb kSea = 0xF3F6FA;
constexpr QRgb kLand = 0xC9CCD1;
// Dark and faint, so that crowded marks stay apart without darkening them.
constexpr QRgb kOutline = 0x50202020;

// The busiest airport's mark at zoom 1, as a share of the map's height, and
// the smallest in pixels.
constexpr double kLargestShare = 0.03;
constexpr double kSmallest = 1.8;

QPointF Pixel(const MapView& view, const GeoPoint& position) {
    const MapPoint point = view.ToPixels(position);
    return {point.x, point.y};
}

}  // namespace

CoverageMap::CoverageMap(const std::vector<AirportCoverage>& airports,
                         const AirportPositions& positions, QWidget* parent)
    : QWidget(parent), positions_(positions), view_(1, 1) {
    setObjectName(QStringLiteral("coverageMap"));
    setMouseTracking(true);
    setCursor(Qt::OpenHandCursor);
    background_.reserve(positions_.airports.size());
    for (const AirportPosition& airport : positions_.airports) {
        background_.push_back({airport.latitude, airport.longitude});
    }
    for (const AirportCoverage& airport : airports) {
        // Looked up in the member copy, not in the parameter: the marks keep this pointer for the
        // widget's life, so positions_ must not change from here on.
        const AirportPosition* position = positions_.Find(airport.icao);
        if (position == nullptr) {
            ++unplaced_;
            continue;
        }
        Mark mark{airport, position, {position->latitude, position->longitude}, 0};
        mostFlights_ = std::max(mostFlights_, airport.flights.Searched());
        marks_.push_back(std::move(mark));
    }
    // Ties keep the order of `airports`, which settles which of two equally busy marks lies on
    // top.
    std::stable_sort(marks_.begin(), marks_.end(), [](const Mark& left, const Mark& right) {
        return left.airport.flights.Searched() > right.airport.flights.Searched();
    });
    view_.Resize(width(), height());
    // Comes after the loop because each radius is computed from the final mostFlights_.
    SizeMarks();
}

QSize CoverageMap::sizeHint() const {
    const int unit = fontMetrics().height();
    // Small, so that the texts beside it get their height first; the map
    // takes what room is left.
    return {unit * 20, unit * 6};
}

QSize CoverageMap::minimumSizeHint() const {
    const int unit = fontMetrics().height();
    return {unit * 8, unit * 4};
}

void CoverageMap::SizeMarks() {
    // A height of 600 gives 18 pixels; below 60 the floor takes over, so the upper bound never
    // drops under kSmallest.
    const double largest = std::max(kSmallest, height() * kLargestShare);
    for (Mark& mark : marks_) {
        mark.radius = MarkRadius(mark.airport.flights.Searched(), mostFlights_, kSmallest, largest);
    }
}

// Marks grow more slowly than the map as it zooms, so that a crowded region
// opens up.
double CoverageMap::Radius(const Mark& mark) const {
    return mark.radius * std::sqrt(view_.zoom());
}

void CoverageMap::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(kSea));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(kLand));
    const double dot = std::max(1.0, 0.8 * std::sqrt(view_.zoom()));
    for (const GeoPoint& position : background_) {
        painter.drawEllipse(Pixel(view_, position), dot, dot);
    }
    // fromRgba keeps the alpha of kOutline. The pen is set only now, as the background dots are
    // drawn without an outline.
    QPen outline{QColor::fromRgba(kOutline)};
    outline.setWidthF(0.6);
    painter.setPen(outline);
    for (const Mark& mark : marks_) {
        const OutcomeCounts& flights = mark.airport.flights;
        painter.setBrush(QColor(NationalShareRgb(flights.national, flights.Searched())));
        const double radius = Radius(mark);
        painter.drawEllipse(Pixel(view_, mark.position), radius, radius);
    }
}

QString CoverageMap::TextAt(const QPoint& pixel) const {
    // Drawn last is on top: the smallest mark under the cursor.
    for (auto mark = marks_.rbegin(); mark != marks_.rend(); ++mark) {
        const QPointF centre = Pixel(view_, mark->position);
        // A mark's drawn radius can be under 2 pixels, hard to hit, so it answers within 4. It
        // thus wins over a larger mark beneath it even slightly outside its own edge.
        const double radius = std::max(Radius(*mark), 4.0);
        if (std::hypot(centre.x() - pixel.x(), centre.y() - pixel.y()) > radius) {
            continue;
        }
        const QLocale locale;
        const OutcomeCounts& flights = mark->airport.flights;
        // One arg() call fills all four places, so a percent sign and digit inside an airport's
        // name are not taken for a placeholder.
        QString text =
            QStringLiteral("%1 %2, %3\n%4 flights")
                .arg(ToDisplayText(mark->airport.icao), ToDisplayText(mark->named->name),
                     ToDisplayText(mark->named->country), locale.toString(flights.Searched()));
        for (const FlightOutcome outcome : kFlightOutcomes) {
            text += QStringLiteral("\n%1: %2")
                        .arg(QString::fromLatin1(OutcomeName(outcome)),
                             locale.toString(flights[outcome]));
        }
        return text;
    }
    return {};
}

bool CoverageMap::SavePicture(const QString& path, QString& error) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Encoded in memory first, so a failure here leaves an existing file at `path` untouched.
    // grab() paints the widget at its present size and view.
    if (!grab().toImage().save(&buffer, "PNG")) {
        error = QStringLiteral("Cannot save %1: the picture could not be made.").arg(path);
        return false;
    }
    std::string reason;
    if (!WriteFileAtomically(PathFromFileName(path), bytes.toStdString(), reason)) {
        error = QStringLiteral("Cannot save %1: %2.").arg(path, ToDisplayText(reason));
        return false;
    }
    return true;
}

void CoverageMap::resizeEvent(QResizeEvent*) {
    view_.Resize(width(), height());
    SizeMarks();
}

void CoverageMap::wheelEvent(QWheelEvent* event) {
    // A common wheel reports 120 per notch: one notch asks for a factor of 1.25, two for 1.5625,
    // one back for 0.8. Finer wheels give fractions.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps == 0) {
        return;
    }
    const QPointF at = event->position();
    view_.ZoomAbout({at.x(), at.y()}, std::pow(1.25, steps));
    update();
    event->accept();
}

void CoverageMap::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        dragging_ = true;
        dragFrom_ = event->position().toPoint();
        setCursor(Qt::ClosedHandCursor);
    }
}

void CoverageMap::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_) {
        const QPoint at = event->position().toPoint();
        view_.Pan(at.x() - dragFrom_.x(), at.y() - dragFrom_.y());
        // Each move pans by the distance since the last one: pressed at x 100, moves to 110 and
        // 125 pan by 10 and then 15. With the start kept, the second would pan by 25.
        dragFrom_ = at;
        update();
    }
}

void CoverageMap::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        dragging_ = false;
        setCursor(Qt::OpenHandCursor);
    }
}

bool CoverageMap::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = TextAt(help->pos());
        if (text.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), text, this);
        }
        // Handled in both cases, so the base class does not process the tooltip request as well.
        return true;
    }
    return QWidget::event(event);
}

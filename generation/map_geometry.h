#pragma once

// The coverage map's arithmetic, apart from its drawing: where a position
// lands on the picture, how zooming and panning move the view, and the colour
// and size of an airport's mark.
//
// The projection is equirectangular: longitude to the right, latitude up,
// one scale for both, so the whole world is a rectangle of 2 by 1.

#include <cstdint>

#include "generation/coverage.h"

// The outcome colours the summary paints its bars and the map in, 0xRRGGBB.
uint32_t OutcomeRgb(FlightOutcome outcome);

// The colour of an airport whose flights are `national` of `flights`: the
// no-replacement colour at none, the national colour at all, the channels
// mixed by the share in between. No flights gives the no-replacement colour.
uint32_t NationalShareRgb(int national, int flights);

// The radius of an airport's mark for `flights` of at most `mostFlights`:
// its area grows with the flights, the busiest at `largest`, none below
// `smallest`.
double MarkRadius(int flights, int mostFlights, double smallest, double largest);

struct MapPoint {
    double x = 0;
    double y = 0;
};

struct GeoPoint {
    double latitude = 0;
    double longitude = 0;
};

// What the map shows on a picture of width by height pixels: the whole
// world fitted at zoom 1, centred, and closer up to kMostZoom.
class MapView {
  public:
    static constexpr double kMostZoom = 64;

    MapView(double width, double height) { Resize(width, height); }

    // Keeps the centre and the zoom.
    void Resize(double width, double height);

    MapPoint ToPixels(const GeoPoint& position) const;
    GeoPoint ToPosition(const MapPoint& pixel) const;

    // Zooms by `factor` (above 1 closer), the position under `pixel` staying
    // there; within zoom 1 and kMostZoom.
    void ZoomAbout(const MapPoint& pixel, double factor);
    // Moves the picture by the pixels dragged; the centre stays on the world.
    void Pan(double dx, double dy);

    double zoom() const { return zoom_; }
    // Pixels per degree.
    double scale() const { return fitScale_ * zoom_; }
    GeoPoint centre() const { return centre_; }

  private:
    void KeepCentreOnTheWorld();

    double width_ = 0;
    double height_ = 0;
    double fitScale_ = 1;
    double zoom_ = 1;
    GeoPoint centre_;
};

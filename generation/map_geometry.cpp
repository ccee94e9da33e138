/*
 * Turns flight outcomes and counts into mark colours and sizes, and converts between degrees and
 * pixels for a view that zooms and pans. Both conversions use the same centre and scale, so each
 * undoes the other. Resizing, zooming and panning all end by clamping the centre.
 */
#include "generation/map_geometry.h"

#include <algorithm>
#include <cmath>

uint32_t OutcomeRgb(FlightOutcome outcome) {
    switch (outcome) {
        case FlightOutcome::National:
            return 0x4CAF50;
        case FlightOutcome::Worldwide:
            return 0x428BE0;
        case FlightOutcome::GeneralAviation:
            return 0xF2B134;
        case FlightOutcome::NoReplacement:
            break;
    }
    return 0xD9483B;
}

uint32_t NationalShareRgb(int national, int flights) {
    const double share = flights > 0 ? std::clamp(double(national) / flights, 0.0, 1.0) : 0.0;
    const uint32_t from = OutcomeRgb(FlightOutcome::NoReplacement);
    const uint32_t to = OutcomeRgb(FlightOutcome::National);
    uint32_t mixed = 0;
    for (const int shift : {16, 8, 0}) {
        const double a = (from >> shift) & 0xFF;
        const double b = (to >> shift) & 0xFF;
        // Each channel is mixed alone: at half share red goes from 0xD9 (217) to 0x4C (76) through
        // 146.5, rounded to 147.
        mixed |= static_cast<uint32_t>(std::lround(a + (b - a) * share)) << shift;
    }
    return mixed;
}

double MarkRadius(int flights, int mostFlights, double smallest, double largest) {
    if (flights <= 0 || mostFlights <= 0) {
        return smallest;
    }
    // The root makes area follow flights: 25 of 100 with largest 20 gives radius 10. The clamp
    // needs smallest <= largest.
    const double radius = largest * std::sqrt(double(flights) / mostFlights);
    return std::clamp(radius, smallest, largest);
}

void MapView::Resize(double width, double height) {
    // At least one pixel keeps the scale above zero, as ToPosition divides by it.
    width_ = std::max(width, 1.0);
    height_ = std::max(height, 1.0);
    // The tighter side decides: 720 by 400 gives 2 pixels per degree.
    fitScale_ = std::min(width_ / 360.0, height_ / 180.0);
    KeepCentreOnTheWorld();
}

MapPoint MapView::ToPixels(const GeoPoint& position) const {
    // Pixel y grows downward while latitude grows upward, hence the minus.
    return {width_ / 2 + (position.longitude - centre_.longitude) * scale(),
            height_ / 2 - (position.latitude - centre_.latitude) * scale()};
}

GeoPoint MapView::ToPosition(const MapPoint& pixel) const {
    return {centre_.latitude - (pixel.y - height_ / 2) / scale(),
            centre_.longitude + (pixel.x - width_ / 2) / scale()};
}

void MapView::ZoomAbout(const MapPoint& pixel, double factor) {
    const GeoPoint held = ToPosition(pixel);
    // At a zoom limit the scale stays put, so the centre does too.
    zoom_ = std::clamp(zoom_ * factor, 1.0, kMostZoom);
    // The held position goes back under the pixel.
    centre_.longitude = held.longitude - (pixel.x - width_ / 2) / scale();
    centre_.latitude = held.latitude + (pixel.y - height_ / 2) / scale();
    // Clamping here can shift the held position off the pixel.
    KeepCentreOnTheWorld();
}

void MapView::Pan(double dx, double dy) {
    centre_.longitude -= dx / scale();
    centre_.latitude += dy / scale();
    KeepCentreOnTheWorld();
}

void MapView::KeepCentreOnTheWorld() {
    centre_.latitude = std::clamp(centre_.latitude, -90.0, 90.0);
    centre_.longitude = std::clamp(centre_.longitude, -180.0, 180.0);
}

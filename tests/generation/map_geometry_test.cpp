#include "generation/map_geometry.h"

#include <gtest/gtest.h>

TEST(NationalShareRgb, RunsFromNoReplacementToNational) {
    const uint32_t none = OutcomeRgb(FlightOutcome::NoReplacement);
    const uint32_t all = OutcomeRgb(FlightOutcome::National);
    const struct {
        int national;
        int flights;
        uint32_t expected;
    } cases[] = {
        {0, 7, none},
        {7, 7, all},
        {0, 0, none},  // no flights: nothing national
        // Half way: each channel the mean, rounded.
        {1, 2, 0x937C46},  // (D9+4C)/2, (48+AF)/2, (3B+50)/2
        {9, 7, all},       // never beyond the scale
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NationalShareRgb(c.national, c.flights), c.expected)
            << c.national << " of " << c.flights;
    }
}

// The area of a mark grows with its flights: a quarter of the busiest
// airport's flights, half its radius.
TEST(MarkRadius, GrowsInAreaWithTheFlightsWithinItsBounds) {
    const struct {
        int flights;
        int most;
        double expected;
    } cases[] = {
        {400, 400, 20}, {100, 400, 10}, {1, 400, 2}, {0, 400, 2}, {5, 0, 2}, {800, 400, 20},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(MarkRadius(c.flights, c.most, 2, 20), c.expected)
            << c.flights << " of " << c.most;
    }
}

// The whole world fits the picture at zoom 1, centred on 0, 0: here the
// height limits it to two pixels a degree.
TEST(MapView, FitsTheWorldAndMapsBothWays) {
    const MapView view(800, 360);
    EXPECT_DOUBLE_EQ(view.scale(), 2);
    const struct {
        GeoPoint position;
        double x;
        double y;
    } cases[] = {
        {{0, 0}, 400, 180},
        {{90, -180}, 40, 0},
        {{-90, 180}, 760, 360},
        {{51.47, -0.45}, 399.1, 77.06},
    };
    for (const auto& c : cases) {
        const MapPoint pixel = view.ToPixels(c.position);
        EXPECT_NEAR(pixel.x, c.x, 1e-9) << c.position.latitude << "," << c.position.longitude;
        EXPECT_NEAR(pixel.y, c.y, 1e-9) << c.position.latitude << "," << c.position.longitude;
        const GeoPoint back = view.ToPosition(pixel);
        EXPECT_NEAR(back.latitude, c.position.latitude, 1e-9);
        EXPECT_NEAR(back.longitude, c.position.longitude, 1e-9);
    }
}

// Zooming holds the position under the cursor; panning moves the picture
// with the drag; neither leaves the world or the zoom's bounds.
TEST(MapView, ZoomsAboutTheCursorAndPansWithinTheWorld) {
    MapView view(360, 180);
    const GeoPoint seattle{47.449, -122.309};
    const MapPoint cursor = view.ToPixels(seattle);
    view.ZoomAbout(cursor, 4);
    EXPECT_DOUBLE_EQ(view.zoom(), 4);
    EXPECT_NEAR(view.ToPixels(seattle).x, cursor.x, 1e-9);
    EXPECT_NEAR(view.ToPixels(seattle).y, cursor.y, 1e-9);

    const MapPoint before = view.ToPixels({0, 0});
    view.Pan(30, -20);
    EXPECT_NEAR(view.ToPixels({0, 0}).x, before.x + 30, 1e-9);
    EXPECT_NEAR(view.ToPixels({0, 0}).y, before.y - 20, 1e-9);

    view.ZoomAbout(cursor, 1000);
    EXPECT_DOUBLE_EQ(view.zoom(), MapView::kMostZoom);
    view.ZoomAbout(cursor, 0.0001);
    EXPECT_DOUBLE_EQ(view.zoom(), 1);
    view.Pan(1e6, -1e6);
    EXPECT_DOUBLE_EQ(view.centre().longitude, -180);
    EXPECT_DOUBLE_EQ(view.centre().latitude, -90);
    // A new size keeps the centre and the zoom.
    view.ZoomAbout({180, 90}, 2);
    const GeoPoint centre = view.centre();
    view.Resize(720, 360);
    EXPECT_DOUBLE_EQ(view.zoom(), 2);
    EXPECT_DOUBLE_EQ(view.centre().latitude, centre.latitude);
    EXPECT_DOUBLE_EQ(view.scale(), 4);
}

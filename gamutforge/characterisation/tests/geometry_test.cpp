#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "characterisation/bounds_box.h"
#include "characterisation/polygon2d.h"
#include "characterisation/polyline2d.h"
#include "characterisation/segment2d.h"
#include "characterisation/triple_pair.h"

namespace gamutforge {

namespace {

Segment2D segment(double x0, double y0, double x1, double y1) {
    Segment2D s;
    s.set(x0, y0, x1, y1);
    return s;
}

TEST(Segment2D, CrossingFraction) {
    const struct {
        Segment2D self;
        Segment2D other;
        double fraction;
    } cases[] = {
        {segment(0, 0, 2, 0), segment(1, -1, 1, 1), 0.5},
        {segment(0, 0, 2, 0), segment(3, -1, 3, 1), -1},        // beyond the end
        {segment(0, 0, 2, 0), segment(-0.5, -1, -0.5, 1), -1},  // before the start
        {segment(0, 0, 2, 0), segment(1, 1, 1.5, 2), -1},       // both above
        {segment(0, 0, 2, 0), segment(1, 1, 1, 1), -1},         // other is a point
        {segment(0, 0, 2, 0), segment(0, 0, 5, 5), 0},          // shares the start
        {segment(0, 0, 2, 0), segment(7, 7, 2, 0), 1},          // ends at the end
        {segment(0, 0, 2, 0), segment(0.5, 0, 1.5, 0), -1},     // along the segment
        {segment(0, 0, 2, 0), segment(0.5, 0, 0.5, 3), 0.25},   // touches from above
        // Slanted: A (1, 1) to B (3, 3); the other runs from (3, 1) to (1, 3)
        // and meets it at (2, 2), half way.
        {segment(1, 1, 3, 3), segment(3, 1, 1, 3), 0.5},
        // Pointing down-left: A (4, 0) to B (0, -4); crossing at (3, -1).
        {segment(4, 0, 0, -4), segment(3, 0, 3, -3), 0.25},
        // The horizontal probe used for lightness curves against a chroma edge.
        {segment(10, 20, 30, 60), segment(-1, 30, 500, 30), 0.25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.other.start.x << "," << c.other.start.y << ")-("
                                        << c.other.end.x << "," << c.other.end.y << ")");
        EXPECT_NEAR(c.self.crossingFraction(c.other), c.fraction, 1e-12);
    }
}

Polygon2D polygonOf(std::initializer_list<Point2D> points) {
    Polygon2D polygon;
    polygon.resize(static_cast<int32_t>(points.size()));
    int32_t i = 0;
    for (const Point2D& p : points) {
        polygon.setPoint(i++, p.x, p.y);
    }
    polygon.setPoint(i, points.begin()->x, points.begin()->y);
    return polygon;
}

TEST(Polygon2D, EvenOddContainment) {
    Polygon2D square = polygonOf({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    EXPECT_TRUE(square.contains(0.5, 0.5));
    EXPECT_FALSE(square.contains(1.5, 0.5));
    EXPECT_FALSE(square.contains(0.5, -0.5));
    // Half-open in y: the bottom edge is inside, the top edge outside.
    EXPECT_TRUE(square.contains(0.5, 0));
    EXPECT_FALSE(square.contains(0.5, 1));

    // A U shape: the notch between the arms is outside.
    Polygon2D u = polygonOf({{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}});
    EXPECT_TRUE(u.contains(0.5, 2));
    EXPECT_TRUE(u.contains(2.5, 2));
    EXPECT_FALSE(u.contains(1.5, 2));
    EXPECT_TRUE(u.contains(1.5, 0.5));

    // A self-crossing star (pentagram): its centre is covered twice, so outside.
    Polygon2D star;
    star.resize(5);
    for (int32_t k = 0; k <= 5; ++k) {
        double angle = std::numbers::pi / 2 + (k % 5) * 4 * std::numbers::pi / 5;
        star.setPoint(k, std::cos(angle), std::sin(angle));
    }
    EXPECT_FALSE(star.contains(0, 0));
    EXPECT_TRUE(star.contains(0, 0.7));  // inside the top point

    Polygon2D unset;
    EXPECT_FALSE(unset.contains(0, 0));
}

TEST(Polygon2D, PointsCarryTheirEdges) {
    Polygon2D triangle = polygonOf({{0, 0}, {4, 0}, {0, 3}});
    ASSERT_EQ(triangle.count(), 3);
    EXPECT_EQ(triangle.last(), 2);
    EXPECT_EQ(triangle.edge(0).start, (Point2D{0, 0}));
    EXPECT_EQ(triangle.edge(0).end, (Point2D{4, 0}));
    EXPECT_EQ(triangle.edge(2).start, (Point2D{0, 3}));
    EXPECT_EQ(triangle.edge(2).end, (Point2D{0, 0}));  // the closing point
    triangle.setPoint(1, 5, 0);
    EXPECT_EQ(triangle.edge(0).end, (Point2D{5, 0}));
    EXPECT_EQ(triangle.edge(1).start, (Point2D{5, 0}));

    triangle.resize(2);  // discards the old content
    EXPECT_EQ(triangle.point(1), (Point2D{0, 0}));
    EXPECT_EQ(triangle.edge(1).end, (Point2D{0, 0}));
}

// A closed slice outline: a square of side 20 around the a*b* origin with
// L* rising from 40 to 70 along the chain and device values that follow.
Polyline2D squareSlice() {
    Polyline2D line;
    line.resize(4);
    const double ab[5][2] = {{-10, -10}, {10, -10}, {10, 10}, {-10, 10}, {-10, -10}};
    for (int32_t i = 0; i <= 4; ++i) {
        line.setBoth(i, 0.1 * i, 1 - 0.1 * i, 0.5, 40 + 10 * (i % 4), ab[i][0], ab[i][1]);
    }
    return line;
}

TEST(Polyline2D, ProjectionsFollowTheVertices) {
    Polyline2D line = squareSlice();
    EXPECT_TRUE(line.isClosed());
    EXPECT_EQ(line.plane().point(2), (Point2D{10, 10}));
    EXPECT_EQ(line.plane().edge(1).end, (Point2D{10, 10}));
    EXPECT_DOUBLE_EQ(line.chromaPlane().point(2).x, std::sqrt(200.0));
    EXPECT_DOUBLE_EQ(line.chromaPlane().point(2).y, 60);
    EXPECT_DOUBLE_EQ(line.lightness(3), 70);
    EXPECT_DOUBLE_EQ(line.a(3), -10);
    EXPECT_DOUBLE_EQ(line.b(3), 10);
    EXPECT_DOUBLE_EQ(line.vertex(3).pair.first[0], 0.3);

    EXPECT_TRUE(line.contains(0, 0));
    EXPECT_FALSE(line.contains(11, 0));

    line.setSecond(4, 40, -9, -10);
    EXPECT_FALSE(line.isClosed());

    Polyline2D two;
    two.resize(2);
    two.setSecond(0, 50, -1, -1);
    two.setSecond(1, 50, 1, -1);
    two.setSecond(2, 50, 0, 1);
    EXPECT_FALSE(two.contains(0, 0));  // fewer than three vertices
}

TEST(Polyline2D, NearestOnPathProjectsOntoTheClosestSegment) {
    Polyline2D line = squareSlice();
    // (3, -14) lies below the first edge (vertex 0 -> 1): t = 13 / 20.
    PathPoint p = line.nearestOnPath(3, -14);
    ASSERT_TRUE(p.found);
    EXPECT_DOUBLE_EQ(p.a, 3);
    EXPECT_DOUBLE_EQ(p.b, -10);
    EXPECT_DOUBLE_EQ(p.squaredDeltaA, 0);
    EXPECT_DOUBLE_EQ(p.squaredDeltaB, 16);
    EXPECT_DOUBLE_EQ(p.distance, 4);
    EXPECT_NEAR(p.lightness, 40 + 0.65 * 10, 1e-12);
    EXPECT_NEAR(p.first[0], 0.065, 1e-12);
    EXPECT_NEAR(p.first[1], 0.935, 1e-12);
    EXPECT_NEAR(p.first[2], 0.5, 1e-12);

    // Beyond a corner the projection clamps to the shared vertex.
    PathPoint corner = line.nearestOnPath(13, -14);
    EXPECT_DOUBLE_EQ(corner.a, 10);
    EXPECT_DOUBLE_EQ(corner.b, -10);
    EXPECT_DOUBLE_EQ(corner.lightness, 50);
    EXPECT_DOUBLE_EQ(corner.squaredDeltaA, 9);
    EXPECT_DOUBLE_EQ(corner.squaredDeltaB, 16);

    // Inside, the nearest edge wins: (0, 8) is 2 from the top edge (2 -> 3).
    PathPoint inside = line.nearestOnPath(0, 8);
    EXPECT_DOUBLE_EQ(inside.b, 10);
    EXPECT_DOUBLE_EQ(inside.lightness, 65);

    // The centre is 10 from every edge: the first edge (bottom, L* 40 -> 50)
    // wins, not the left one (L* 70 -> 40).
    PathPoint centre = line.nearestOnPath(0, 0);
    EXPECT_DOUBLE_EQ(centre.a, 0);
    EXPECT_DOUBLE_EQ(centre.b, -10);
    EXPECT_DOUBLE_EQ(centre.lightness, 45);

    // Zero-length segments are skipped; a path of nothing else finds nothing.
    Polyline2D dot;
    dot.resize(2);
    PathPoint none = dot.nearestOnPath(1, 1);
    EXPECT_FALSE(none.found);
    EXPECT_EQ(none.distance, 1e9);
}

TEST(SmallRecords, TriplePairAndBoundsBox) {
    TriplePair pair;
    EXPECT_EQ(pair.first[0], 0);
    pair.setFirst(1, 2, 3);
    pair.setSecond(50, -20, 30);
    TriplePair copy;
    copy.copyFrom(pair);
    EXPECT_EQ(copy.first[2], 3);
    EXPECT_EQ(copy.second[1], -20);

    BoundsBox box;
    EXPECT_EQ(box.cellsX, 1.0);
    EXPECT_EQ(box.cellsY, 1.0);
    box.setCorners(-85, -60, 95, 110);
    box.setCellCounts(64, 64);
    EXPECT_EQ(box.width, 180);
    EXPECT_EQ(box.height, 170);
    EXPECT_EQ(box.cellsX, 64);
    box.release();
    EXPECT_EQ(box.width, 0);
    EXPECT_EQ(box.cellsY, 1.0);
}

}  // namespace

}  // namespace gamutforge

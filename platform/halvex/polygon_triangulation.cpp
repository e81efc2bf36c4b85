#include "polygon_triangulation.h"

#include <cmath>

namespace halvex {
namespace {

struct Point {
    double x, y;
};

bool operator==(Point a, Point b) { return a.x == b.x && a.y == b.y; }

// Twice the signed area of (a, b, c): positive when they turn left.
double Turn(Point a, Point b, Point c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }

// The polygon's normal by Newell's method: its direction is the side the outline winds around
// counter-clockwise, its length twice the area the outline encloses.
std::array<double, 3> NewellNormal(const std::vector<Vector3Value>& corners) {
    std::array<double, 3> n{};
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const Vector3Value& a = corners[i];
        const Vector3Value& b = corners[(i + 1) % corners.size()];
        n[0] += (double(a.y) - b.y) * (double(a.z) + b.z);
        n[1] += (double(a.z) - b.z) * (double(a.x) + b.x);
        n[2] += (double(a.x) - b.x) * (double(a.y) + b.y);
    }
    return n;
}

// The corners in the plane across the normal's largest component, seen so that the outline turns
// counter-clockwise.
std::vector<Point> Projected(const std::vector<Vector3Value>& corners, const std::array<double, 3>& normal) {
    int axis = 0;
    for (int k = 1; k < 3; ++k)
        if (std::fabs(normal[k]) > std::fabs(normal[axis])) axis = k;
    const double flip = normal[axis] < 0 ? -1.0 : 1.0;
    std::vector<Point> points;
    points.reserve(corners.size());
    for (const Vector3Value& c : corners) {
        const double v[3] = {c.x, c.y, c.z};
        points.push_back({flip * v[(axis + 1) % 3], v[(axis + 2) % 3]});
    }
    return points;
}

// Ear clipping over the ring of corners still open.
class EarClipper {
public:
    explicit EarClipper(std::vector<Point> points) : points_(std::move(points)) {
        const uint32_t n = uint32_t(points_.size());
        for (uint32_t i = 0; i < n; ++i) {
            previous_.push_back((i + n - 1) % n);
            next_.push_back((i + 1) % n);
        }
    }

    std::vector<PolygonCorners> Run() {
        std::vector<PolygonCorners> triangles;
        uint32_t open = uint32_t(points_.size());
        uint32_t corner = 0;
        for (uint32_t tried = 0; open > 3;) {
            if (IsEar(corner)) {
                corner = Clip(corner, triangles);
                --open;
                tried = 0;
            } else if (++tried < open) {
                corner = next_[corner];
            } else {
                // No ear: the outline crosses itself or folds onto itself. The corner that turns
                // most to the left goes, so that every corner is still covered.
                corner = Clip(MostConvex(corner), triangles);
                --open;
                tried = 0;
            }
        }
        triangles.push_back({previous_[corner], corner, next_[corner], next_[corner]});
        return triangles;
    }

private:
    double TurnAt(uint32_t i) const { return Turn(points_[previous_[i]], points_[i], points_[next_[i]]); }

    // A corner turning left whose triangle holds no other open corner (corners at the triangle's
    // own points do not count: an outline may touch itself there).
    bool IsEar(uint32_t i) const {
        if (!(TurnAt(i) > 0)) return false;
        const Point a = points_[previous_[i]], b = points_[i], c = points_[next_[i]];
        for (uint32_t q = next_[next_[i]]; q != previous_[i]; q = next_[q]) {
            const Point p = points_[q];
            if (p == a || p == b || p == c) continue;
            if (Turn(a, b, p) >= 0 && Turn(b, c, p) >= 0 && Turn(c, a, p) >= 0) return false;
        }
        return true;
    }

    uint32_t MostConvex(uint32_t start) const {
        uint32_t best = start;
        for (uint32_t i = next_[start]; i != start; i = next_[i])
            if (TurnAt(i) > TurnAt(best)) best = i;
        return best;
    }

    // Emits the corner's triangle, takes it out of the ring and answers the corner after it.
    uint32_t Clip(uint32_t i, std::vector<PolygonCorners>& triangles) {
        const uint32_t before = previous_[i], after = next_[i];
        triangles.push_back({before, i, after, after});
        next_[before] = after;
        previous_[after] = before;
        return after;
    }

    std::vector<Point> points_;
    std::vector<uint32_t> previous_, next_;
};

}  // namespace

std::vector<PolygonCorners> HostPolygons(const std::vector<Vector3Value>& corners) {
    const uint32_t n = uint32_t(corners.size());
    if (n < 3) return {};
    if (n == 3) return {{0, 1, 2, 2}};
    const std::array<double, 3> normal = NewellNormal(corners);
    const std::vector<Point> points = Projected(corners, normal);
    if (n == 4) {
        // The split from a to c runs outside a quad that is concave at b or d.
        const bool turned = Turn(points[0], points[1], points[2]) < 0 || Turn(points[2], points[3], points[0]) < 0;
        return {turned ? PolygonCorners{1, 2, 3, 0} : PolygonCorners{0, 1, 2, 3}};
    }
    return EarClipper(points).Run();
}

}  // namespace halvex

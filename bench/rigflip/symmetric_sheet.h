#pragma once
// The symmetric mesh the mirror benchmarks mirror: a wavy sheet of side x side points about x = 0,
// with a quad per grid cell.

#include <vector>

#include "halvex/scene.h"

namespace bench_rigflip {

struct Sheet {
    std::vector<halvex::Vector3Value> points;
    std::vector<halvex::PolygonRecord> polygons;
};

inline Sheet SymmetricSheet(int side) {
    Sheet sheet;
    for (int row = 0; row < side; ++row) {
        for (int column = 0; column < side; ++column) {
            const float x = (column - (side - 1) * 0.5f) * 0.5f;
            const float y = row * 0.5f;
            sheet.points.push_back({x, y, 0.1f * (x * x) - 0.05f * y});
        }
    }
    for (int row = 0; row + 1 < side; ++row) {
        for (int column = 0; column + 1 < side; ++column) {
            const int32_t a = row * side + column;
            sheet.polygons.push_back({a, a + 1, a + 1 + side, a + side});
        }
    }
    return sheet;
}

}  // namespace bench_rigflip

/*
 * Lays out one list of corner points and derives both the arrow head and the rounded line from it,
 * so the two agree.
 */
#include "gui/graphics/HaulPath.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "gui/foundation/Drawing.h"

namespace mw::gui {

HaulPaths MakeHaulPath(const QPointF& start, const QPointF& end, std::optional<double> height)
{
    const double h = height.value_or((start.y() + end.y()) / 2.0);
    const bool between = h >= std::min(start.y(), end.y()) && h <= std::max(start.y(), end.y());
    std::vector<QPointF> points;
    // From (100, 50) to (102, 90) at height 20 the points step through x = 90 first; without a
    // height, the halfway value lies between the ends.
    if (between || std::abs(start.x() - end.x()) > 4.0) {
        points = {start, QPointF(start.x(), h), QPointF(end.x(), h), end};
    } else {
        points = {start, QPointF(start.x() - 10.0, start.y()), QPointF(start.x() - 10.0, h), QPointF(end.x(), h), end};
    }
    HaulPaths result;
    result.dot.addEllipse(start, 4.0, 4.0);
    result.arrowHead = MakeArrowHead(points, 5.0);
    result.line = MakeRoundedPath(points, 40.0);
    return result;
}

}  // namespace mw::gui

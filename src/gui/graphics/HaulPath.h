#pragma once

#include <optional>

#include <QPainterPath>
#include <QPointF>

namespace mw::gui {

/// The three parts of a haul arrow, in the coordinates of its end points.
struct HaulPaths {
    /// The circle of radius 4 around the start.
    QPainterPath dot;
    /// The head at the end, along the last segment.
    QPainterPath arrowHead;
    /// Up or down from the start to the height of the horizontal part, across, and on to the
    /// end, with rounded corners.
    QPainterPath line;
};

/// The arrow of a haul from `start` to `end` (device pixels), its horizontal part at
/// `height` or halfway between the two. When that part lies beyond both ends and the ends
/// are nearly above each other, the line first steps 10 pixels to the left so that it does
/// not run back over itself.
HaulPaths MakeHaulPath(const QPointF& start, const QPointF& end, std::optional<double> height);

}  // namespace mw::gui

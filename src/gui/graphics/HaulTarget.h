#pragma once

#include <QPointF>

namespace mw::gui {

/// An item that can be the end of a haul (a task bar, line, rectangle or label); the haul
/// arrow of the haul mode snaps to its haul end point.
class HaulTarget {
public:
    virtual ~HaulTarget();

    /// The scene point at which a haul line attaches to the item.
    virtual QPointF GetHaulEndPoint() const = 0;
};

}  // namespace mw::gui

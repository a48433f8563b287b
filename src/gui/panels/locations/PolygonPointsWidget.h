#pragma once

#include <QWidget>

namespace mw::presentation {
class Polygon;
}

namespace mw::gui {

/// Stand-in for the page of the points of a drawn polygon: it says that the page comes later.
class PolygonPointsWidget : public QWidget {
public:
    PolygonPointsWidget(presentation::Polygon& polygon, QWidget* parent);
};

}  // namespace mw::gui

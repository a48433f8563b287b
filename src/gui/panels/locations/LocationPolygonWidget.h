#pragma once

#include <QWidget>

namespace mw::domain {
class Location;
}

namespace mw::gui {

/// Stand-in for the page of the outline points of a location: it says that the page comes later.
class LocationPolygonWidget : public QWidget {
public:
    LocationPolygonWidget(domain::Location& location, QWidget* parent);
};

}  // namespace mw::gui
